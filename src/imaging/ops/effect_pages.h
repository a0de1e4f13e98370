#pragma once

// The pages of the effect dialog and the 16-bit page sets the two menu commands pass to it.
// Bit numbers are stored in the commands' page sets; never renumber.

#include <cstdint>
#include <vector>

namespace parvello {

enum class EffectPage : std::uint8_t {
    Contrast = 1,
    Hsv = 2,
    Hsl = 3,
    Rgb = 4,
    UserFilter = 5,
    Equalization = 6,
    BumpMap = 7,
    Lens = 8,
    Wave = 9,
    MorphFilters = 10,
    Rotate = 11,
    Fft = 12,
};

// "Color Adjust...": Contrast, HSV, HSL, RGB, Equalization, FFT.
inline constexpr std::uint16_t ColourAdjustPages = 4190;
// "Effects...": User filter, Bump map, Lens, Wave, Morph filters, Rotate.
inline constexpr std::uint16_t EffectsPages = 4000;

// The pages a set shows, in bit order; bit 0 shows every page.
std::vector<EffectPage> effectPagesOf(std::uint16_t pageSet);

} // namespace parvello
