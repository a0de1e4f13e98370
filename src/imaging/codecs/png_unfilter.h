#pragma once

// Undoing a PNG row's filter: each of the five filters predicts a byte from its neighbours to the
// left, above and above-left, and the row stores what the prediction missed.

#include <cstddef>
#include <cstdint>

namespace parvello::codecs {

inline constexpr std::uint8_t PngFilterCount = 5;

// Turns `row` (`bytes` long, without its filter byte) back into pixels with `filter` (below
// PngFilterCount), given the row above already unfiltered (null for the first row) and the
// distance `bpp` (1 to 8) between a byte and the same byte of the pixel to its left. `out` may be
// `row` itself.
void unfilterPngRow(std::uint8_t filter, const std::uint8_t* row, std::uint8_t* out,
                    const std::uint8_t* above, std::size_t bytes, int bpp);

// Undoes two rows at once where that is quicker than one after the other: both Paeth, under a
// row `above` (not null), with 3- or 4-byte pixels. `lower` is the row below `upper`, and each
// output may be its row itself. Returns false, having done nothing, for any other rows.
bool unfilterPngRowPair(std::uint8_t upperFilter, const std::uint8_t* upper, std::uint8_t* upperOut,
                        std::uint8_t lowerFilter, const std::uint8_t* lower, std::uint8_t* lowerOut,
                        const std::uint8_t* above, std::size_t bytes, int bpp);

} // namespace parvello::codecs
