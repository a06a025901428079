#pragma once

#include <QString>

// Where the default system file lies: default.stm beside the program; for an installed program,
// whose system file lies in <prefix>/share/simple-kinsmith, that one when none lies beside it.
// Both programs look it up here.
QString defaultSystemFile(const QString& programDirectory);
