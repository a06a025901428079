#pragma once

#include <QString>

// "Simple Kinsmith v" with the major version, "." and the minor version followed directly by
// the revision: 1.1.0 gives "Simple Kinsmith v1.10".
QString versionedTitle(int major, int minor, int revision);

// default.stm beside the program; for an installed program, whose system file lies in
// <prefix>/share/simple-kinsmith, that one when none lies beside it.
QString defaultSystemPath(const QString& programDirectory);
