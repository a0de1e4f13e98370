#pragma once

// The two inner loops of the resampler: filtering down a column of rows, and along one row of
// RGB pixels. Samples are bytes (the picture) or 16-bit fixed point with FixedFractionBits
// fraction bits (the result of the first pass, kept unclamped so the second pass sees the first
// pass's overshoot as a two-dimensional filter would). Each loop exists as portable code and as
// AVX2 code chosen at run time; the two give identical results.

#include "imaging/ops/resample_weights.h"

#include <cstddef>
#include <cstdint>

namespace parvello::detail {

enum class RowCode : std::uint8_t { Portable, Avx2 };

// The fastest code this processor runs.
RowCode bestRowCode();

// Six fraction bits leave room in an int16 for the overshoot of the sharpest kernel (Lanczos-3
// reaches -74..328 where a picture edge cuts its taps).
inline constexpr int FixedFractionBits = 6;

// Samples that must be readable (and hold finite data) after 3 * max(source width, taps) samples
// of a row handed to filterPixels.
inline constexpr std::size_t PixelRowPadding = 16;

// out[i] = sum over k of rows[k][i] * weights[k], rounded (and clamped, for bytes), for
// i < count. `taps` is even. Made for In/Out = uint8/uint8, uint8/int16 and int16/uint8.
template <typename In, typename Out>
void filterRows(RowCode code, const In* const* rows, const std::int16_t* weights, int taps,
                Out* out, std::size_t count);

// Filters one row of RGB pixels to `table.first.size()` pixels. `table.taps` is a multiple of 4
// and `in` is padded as PixelRowPadding says. Made for the same type pairs as filterRows.
template <typename In, typename Out>
void filterPixels(RowCode code, const In* in, const WeightTable& table, Out* out);

} // namespace parvello::detail
