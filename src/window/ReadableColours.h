#pragma once

#include <QColor>

// The contrast ratio of two colours by WCAG's formula, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// The least contrast at which small text reads (WCAG's level AA).
inline constexpr double readableContrast = 4.5;

// The colour of the system's link on a background: pure blue wherever it reads there, else the
// palette's link colour, made lighter or darker only as far as it must be to read.
QColor linkColour(const QColor& paletteLink, const QColor& background);
