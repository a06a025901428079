#pragma once

#include <QString>
#include <QUrl>

// "Simple Kinsmith v" with the major version, "." and the minor version followed directly by
// the revision: 1.1.0 gives "Simple Kinsmith v1.10".
QString versionedTitle(int major, int minor, int revision);

// default.stm beside the program; for an installed program, whose system file lies in
// <prefix>/share/simple-kinsmith, that one when none lies beside it.
QString defaultSystemPath(const QString& programDirectory);

// What the link of a system file opens: a web address (it has a URL scheme) as it is, anything
// else as a local file, a relative path taken from the folder of the system file that holds
// the link. An empty link opens nothing (an empty URL).
QUrl linkUrl(const QString& link, const QString& systemFolder);
