/*
 * Measures contrast from the relative luminance of two colours, and moves a link colour's
 * lightness in steps of 0.01 until that measure reaches readableContrast.
 */
#include "window/ReadableColours.h"

#include <algorithm>
#include <cmath>

namespace {
double relativeLuminance(const QColor& colour)
{
    // Luminance is a weighted sum of linear light, so the sRGB curve of each channel is undone
    // first.
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}
} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The order of the arguments does not matter, and 0.05 keeps the divisor above zero: white on
    // black is 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor linkColour(const QColor& paletteLink, const QColor& background)
{
    const QColor blue(0, 0, 255);
    if (contrastRatio(blue, background) >= readableContrast)
        return blue;
    // Lighter on a dark background, darker on a light one; white or black at the end of the
    // way reads on any background.
    const bool lighten = relativeLuminance(background) < 0.18;
    // At a background luminance of 0.18 both ends pass: white gives 1.05 / 0.23, about 4.57, and
    // black 0.23 / 0.05 = 4.6.
    QColor colour = paletteLink.toHsl();
    for (int step = 0; step < 100 && contrastRatio(colour, background) < readableContrast; ++step) {
        const float lightness =
            std::clamp(colour.lightnessF() + (lighten ? 0.01f : -0.01f), 0.f, 1.f);
        colour.setHslF(colour.hslHueF(), colour.hslSaturationF(), lightness, colour.alphaF());
    }
    return colour.toRgb();
}
