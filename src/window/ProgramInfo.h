#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// "Simple Kinsmith v" with the major version, "." and the minor version followed directly by
// the revision: 1.1.0 gives "Simple Kinsmith v1.10".
QString versionedTitle(int major, int minor, int revision);

// default.stm beside the program; for an installed program, whose system file lies in
// <prefix>/share/simple-kinsmith, that one when none lies beside it.
QString defaultSystemPath(const QString& programDirectory);

// What the link of a system file opens. A link with a URL scheme is an address or nothing: one
// that does not parse as an address (a web address without a host, or with a host name that
// no name service holds) gives no URL at all. A link that begins with "www." is a web address
// over https. Anything else is a local file, its backslashes read as separators and a relative
// path taken from the folder of the system file that holds the link; a drive letter is no
// scheme. An empty link opens nothing (an empty URL).
std::optional<QUrl> linkUrl(const QString& link, const QString& systemFolder);
