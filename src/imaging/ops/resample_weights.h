#pragma once

// Filter kernels and the fixed-point weight tables the resampler applies along one axis.

#include "imaging/ops/resample.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace parvello::detail {

// Weights are fractions of 1 << WeightBits; 14 bits keep a weight of exactly 1 inside int16,
// which the SIMD multiply-add needs.
inline constexpr int WeightBits = 14;
inline constexpr int WeightOne = 1 << WeightBits;

// Half-width of the kernel in source pixels at scale 1. Not meaningful for "None".
double filterSupport(ResampleFilter filter);
// The kernel's value at distance x (in source pixels at scale 1) from the sample's centre.
double filterKernel(ResampleFilter filter, double x);

// For every output pixel along one axis: the first source pixel and `taps` weights. Every output
// pixel has the same number of taps (padded with zero weights) so the inner loops stay simple;
// each output pixel's weights sum to exactly WeightOne, so a flat colour stays exactly flat.
struct WeightTable {
    int taps = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights; // taps per output pixel

    // When taps come in groups of four: each group's weights as (w0, w1) four times and then
    // (w2, w3) four times, the layout the AVX2 pixel filter multiplies with as it stands.
    std::vector<std::int16_t> groupPairs; // 4 * taps per output pixel

    const std::int16_t* weightsFor(int out) const {
        return weights.data() + static_cast<std::size_t>(out) * static_cast<std::size_t>(taps);
    }
    const std::int16_t* groupPairsFor(int out) const {
        return groupPairs.data() +
               static_cast<std::size_t>(out) * 4 * static_cast<std::size_t>(taps);
    }
};

// Fills `table` for scaling srcSize pixels to dstSize with `filter` (not "None"); when shrinking
// the kernel is widened by the scale factor. `taps` is rounded up to a multiple of `tapMultiple`;
// `first` is moved left where needed so that first + taps stays inside the source whenever the
// source has that many pixels.
void buildWeightTable(WeightTable& table, int srcSize, int dstSize, ResampleFilter filter,
                      int tapMultiple);

// The table buildWeightTable makes, from a few the calling thread keeps: a run of slides asks
// for the same sizes (the slide's and its thumbnail's) over and over, and building a table
// costs a sine per weight. The table stays valid as long as it is held.
std::shared_ptr<const WeightTable> cachedWeightTable(int srcSize, int dstSize,
                                                     ResampleFilter filter, int tapMultiple);

// The order of the two passes for scaling srcWidth x srcHeight to width x height, where a null
// table is a pass that does not run: whichever the resampler's cost model finds cheaper, and
// that cost. Every way of resampling follows it, so that they give the same pixels.
struct PassOrder {
    bool verticalFirst = true;
    double work = 0.0;
};
PassOrder choosePassOrder(int srcWidth, int srcHeight, int width, int height,
                          const WeightTable* horizontal, const WeightTable* vertical);

} // namespace parvello::detail
