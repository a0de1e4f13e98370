#pragma once

// Colours as the settings file stores them: a 32-bit value $00BBGGRR, or a system colour
// $800000ii whose index ii names an entry of the desktop's palette (button face, window...).

#include "imaging/picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvello {

using Colour = std::uint32_t;

namespace colours {
inline constexpr Colour Black = 0x000000;
inline constexpr Colour White = 0xFFFFFF;
inline constexpr Colour Red = 0x0000FF;
inline constexpr Colour Blue = 0xFF0000;
inline constexpr Colour SystemFlag = 0x80000000;
inline constexpr Colour BtnFace = SystemFlag | 0x0F;
inline constexpr Colour Window = SystemFlag | 0x05;
inline constexpr Colour None = 0x1FFFFFFF;
inline constexpr Colour Default = 0x20000000;
} // namespace colours

constexpr bool isSystemColour(Colour colour) {
    return (colour & colours::SystemFlag) != 0;
}

// A colour constant's name, compared without regard to case ("clWhite", "clbtnface"), or an
// integer in the settings file's form; nullopt for anything else (the plain word "white").
std::optional<Colour> parseColour(std::string_view text);
// The constant's name when the value has one (the first of two names for one value:
// "clGray" before "clDkGray", "clSilver" before "clLtGray"), else "$" and eight uppercase
// hexadecimal digits.
std::string formatColour(Colour colour);

// What to paint: plain values are their low three bytes; system colours come from a fixed
// light palette (the defaults of Windows 7 to 10, button face 240, 240, 240) because the core
// knows no desktop theme; a window may map them to its own palette instead. Indices without an
// entry are black.
Rgb colourToRgb(Colour colour);

} // namespace parvello
