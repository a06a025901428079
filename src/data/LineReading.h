#pragma once

#include <QString>

// Positions within a line are 16-bit: a ";" found 32,768 or more characters after the place
// where its search began is an overflow, not a position. Throws LoadError when there is none
// (invalid argument, naming what the ";" should end and, as `form`, how such a line reads).
qsizetype findSeparator(const QString& line, qsizetype from, const QString& whatItEnds,
                        const QString& form);
