/*
 * Converts between settings colours and Qt colours, reading the button face from the current
 * palette at each call.
 */
#include "designer/colour_display.h"

#include <QGuiApplication>
#include <QPalette>

namespace parvello {

QColor displayColour(Colour colour) {
    if (colour == colours::BtnFace)
        return QGuiApplication::palette().color(QPalette::Button);
    const Rgb rgb = colourToRgb(colour);
    return QColor(rgb.r, rgb.g, rgb.b);
}

Colour colourFromQColor(const QColor& colour) {
    // Red goes lowest and alpha is dropped: red 255, green 128, blue 0 gives 0x0080FF.
    return Colour(colour.red()) | Colour(colour.green()) << 8 | Colour(colour.blue()) << 16;
}

Rgb toRgb(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

} // namespace parvello
