/*
 * Turns a gamma into a table of 256 bytes and replaces each byte of a picture through it in place.
 * gammaTable divides by gamma, so callers ask gammaApplies first.
 */
#include "output/printing/gamma_table.h"

#include <cfenv>
#include <cmath>

namespace parvello {

GammaTable gammaTable(double gamma) {
    GammaTable table{};
    // nearbyint follows the rounding mode, which is to the nearest even unless someone changed it.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    for (int v = 0; v < 256; ++v) {
        // With gamma 2, 64 becomes 255 x sqrt(64 / 255) = 127.7, stored as 128, while 0 and 255
        // stay put.
        const long double value =
            255.0L * std::pow(static_cast<long double>(v) / 255.0L, 1.0L / gamma);
        const long double rounded = std::nearbyint(value);
        table[v] = static_cast<std::uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
    }
    std::fesetround(saved);
    return table;
}

bool gammaApplies(const Picture& picture, double gamma) {
    return !picture.isMono() && gamma > 0 && gamma != 1;
}

void applyGamma(Picture& picture, const GammaTable& table) {
    for (std::uint8_t& byte : picture.bytes())
        byte = table[byte];
}

} // namespace parvello
