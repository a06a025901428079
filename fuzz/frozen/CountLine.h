#pragma once

#include <QStringView>

namespace frozen {

// Reads the line of a count section: blanks, an optional sign, decimal digits with an optional
// decimal point, blanks. A fraction goes to the nearest whole number, ties to even. Throws
// LoadError: type mismatch for anything else, overflow outside the 16-bit range.
qint16 readCount(QStringView line);

} // namespace frozen
