/*
 * Turns a resampling filter and a pair of sizes into fixed-point weights for one axis, and keeps
 * recently used tables for each thread. buildWeightTable samples filterKernel around each output
 * pixel's centre, as far out as filterSupport says, scales the results to sum to WeightOne, and
 * then lays them out with one tap count for all output pixels. cachedWeightTable calls it only
 * when the thread's cache has no table for the same four inputs.
 */
#include "imaging/ops/resample_weights.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

namespace parvello::detail {

namespace {

// The quotient is 0 / 0 at x = 0, where the limit is 1.
double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

} // namespace

// Each value must match the distance at which filterKernel falls to zero. A smaller one would cut
// the kernel off, and a larger one would only add zero weights.
double filterSupport(ResampleFilter filter) {
    switch (filter) {
    case ResampleFilter::None:
        return 0.5;
    case ResampleFilter::Triangle:
    case ResampleFilter::Hermite:
        return 1.0;
    case ResampleFilter::Bell:
        return 1.5;
    case ResampleFilter::BSpline:
    case ResampleFilter::Mitchell:
        return 2.0;
    case ResampleFilter::Lanczos3:
        return 3.0;
    }
    return 1.0;
}

// The kernels are symmetric, so only the distance counts. Pieces meet where they join: Bell gives
// 0.5 from both sides of x = 0.5, and BSpline gives 1/6 at x = 1. Values need not sum to one over
// the samples taken, since buildWeightTable divides by their sum.
double filterKernel(ResampleFilter filter, double x) {
    x = std::abs(x);
    switch (filter) {
    case ResampleFilter::None:
        return x < 0.5 ? 1.0 : 0.0;
    case ResampleFilter::Triangle:
        return x < 1.0 ? 1.0 - x : 0.0;
    case ResampleFilter::Hermite:
        return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
    case ResampleFilter::Bell:
        if (x < 0.5)
            return 0.75 - x * x;
        if (x < 1.5)
            return 0.5 * (x - 1.5) * (x - 1.5);
        return 0.0;
    case ResampleFilter::BSpline:
        if (x < 1.0)
            return (0.5 * x - 1.0) * x * x + 2.0 / 3.0;
        if (x < 2.0)
            return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
        return 0.0;
    case ResampleFilter::Lanczos3:
        return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
    case ResampleFilter::Mitchell: {
        // Mitchell-Netravali with B = C = 1/3, multiplied out.
        if (x < 1.0)
            return (7.0 * x * x * x - 12.0 * x * x + 16.0 / 3.0) / 6.0;
        if (x < 2.0)
            return (-7.0 / 3.0 * x * x * x + 12.0 * x * x - 20.0 * x + 32.0 / 3.0) / 6.0;
        return 0.0;
    }
    }
    return 0.0;
}

void buildWeightTable(WeightTable& table, int srcSize, int dstSize, ResampleFilter filter,
                      int tapMultiple) {
    assert(srcSize > 0 && dstSize > 0 && tapMultiple > 0 && filter != ResampleFilter::None);
    const double scale = static_cast<double>(srcSize) / dstSize;
    // Shrinking stretches the kernel over the source so that it averages every pixel it covers.
    const double stretch = std::max(1.0, scale);
    const double support = filterSupport(filter) * stretch;
    // Rounding outwards at both ends can add up to two pixels to the kernel's width, hence the +
    // 2. Shrinking 8 pixels to 4 with Triangle gives support 2 and span 6.
    const int span = std::min(srcSize, static_cast<int>(std::ceil(2.0 * support)) + 2);

    // Quantised weights per output pixel before padding: its first source pixel and its count.
    std::vector<int> lows(static_cast<std::size_t>(dstSize));
    std::vector<int> counts(static_cast<std::size_t>(dstSize));
    std::vector<std::int16_t> quantised(static_cast<std::size_t>(dstSize) * span);
    std::vector<double> exact(static_cast<std::size_t>(span));
    int maxCount = 1;

    for (int out = 0; out < dstSize; ++out) {
        // Pixel centres lie at half positions. In the 8 to 4 case, output pixel 1 is centred at
        // 3.0, the border between source pixels 2 and 3, and its range is pixels 0 to 5.
        const double centre = (out + 0.5) * scale;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support - 0.5)));
        const int hi = std::min(srcSize - 1, static_cast<int>(std::ceil(centre + support - 0.5)));
        const int count = hi - lo + 1;
        assert(count <= span);
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            exact[k] = filterKernel(filter, (lo + k + 0.5 - centre) / stretch);
            sum += exact[k];
        }
        std::int16_t* q = quantised.data() + static_cast<std::size_t>(out) * span;
        if (sum < 1e-9) {
            // Cannot happen with these kernels, but a table must never divide by nothing.
            const int nearest = std::clamp(static_cast<int>(centre), lo, hi);
            std::fill(q, q + count, std::int16_t{0});
            q[nearest - lo] = WeightOne;
        } else {
            // Round each weight, then give what rounding lost or gained to the largest weight
            // so the sum is exactly one.
            int total = 0;
            int largest = 0;
            for (int k = 0; k < count; ++k) {
                q[k] = static_cast<std::int16_t>(std::lround(exact[k] / sum * WeightOne));
                total += q[k];
                if (exact[k] > exact[largest])
                    largest = k;
            }
            // For output pixel 0 of the 8 to 4 case the weights round to 7022, 7022 and 2341,
            // which is 16385, so the first becomes 7021. The largest weight is changed least in
            // proportion.
            q[largest] = static_cast<std::int16_t>(q[largest] + (WeightOne - total));
        }
        // Zero weights at the ends cost time and add nothing.
        int begin = 0;
        int end = count;
        // Output pixel 1 of that case has zeros at both ends and keeps 2048, 6144, 6144, 2048 from
        // source pixel 1 on. At least one weight is always kept.
        while (begin < end - 1 && q[begin] == 0)
            ++begin;
        while (end > begin + 1 && q[end - 1] == 0)
            --end;
        std::copy(q + begin, q + end, q);
        lows[out] = lo + begin;
        counts[out] = end - begin;
        maxCount = std::max(maxCount, end - begin);
    }

    // Rounds up to the next multiple: 5 weights with a multiple of 4 become 8 taps.
    const int taps = (maxCount + tapMultiple - 1) / tapMultiple * tapMultiple;
    table.taps = taps;
    table.first.resize(static_cast<std::size_t>(dstSize));
    table.weights.assign(static_cast<std::size_t>(dstSize) * taps, 0);
    const int lastFirst = std::max(0, srcSize - taps);
    for (int out = 0; out < dstSize; ++out) {
        // Near the far edge the window moves left and its weights move right by the same amount,
        // so each still meets its own source pixel. Output pixel 3 of the 8 to 4 case starts at 5
        // with three weights. With 4 taps it starts at 4 instead, and its first weight is zero.
        const int first = std::min(lows[out], lastFirst);
        table.first[out] = first;
        const std::int16_t* q = quantised.data() + static_cast<std::size_t>(out) * span;
        std::copy(q, q + counts[out],
                  table.weights.begin() + static_cast<std::ptrdiff_t>(out) * taps +
                      (lows[out] - first));
    }

    // Clearing first keeps a reused table from holding pairs of an earlier build. The test is on
    // the final tap count, so a table built with a multiple of 2 also gets pairs when its count
    // divides by four.
    table.groupPairs.clear();
    if (taps % 4 != 0)
        return;
    table.groupPairs.resize(static_cast<std::size_t>(dstSize) * 4 * taps);
    std::int16_t* pairs = table.groupPairs.data();
    for (int out = 0; out < dstSize; ++out) {
        const std::int16_t* w = table.weightsFor(out);
        for (int g = 0; g < taps; g += 4)
            for (int half = 0; half < 2; ++half)
                for (int i = 0; i < 4; ++i) {
                    *pairs++ = w[g + 2 * half];
                    *pairs++ = w[g + 2 * half + 1];
                }
    }
}

namespace {

// Enough for the sizes of two or three kinds of output in both directions.
constexpr std::size_t CachedTables = 8;

// Holds every input of buildWeightTable besides the table itself, so equal keys mean equal tables.
// A new parameter there needs a field here.
struct TableKey {
    int srcSize = 0;
    int dstSize = 0;
    ResampleFilter filter = ResampleFilter::None;
    int tapMultiple = 0;
    friend bool operator==(const TableKey&, const TableKey&) = default;
};

struct CachedTable {
    TableKey key;
    std::shared_ptr<const WeightTable> table;
    // Zero marks a slot not yet used. Real uses count from 1, so empty slots are filled before a
    // table is replaced.
    std::uint64_t lastUse = 0;
};

struct TableCache {
    std::array<CachedTable, CachedTables> entries;
    std::uint64_t uses = 0;
};

// One cache per thread means lookups need no lock, at the price of each thread building its own
// tables.
thread_local TableCache tableCache;

} // namespace

std::shared_ptr<const WeightTable> cachedWeightTable(int srcSize, int dstSize,
                                                     ResampleFilter filter, int tapMultiple) {
    TableCache& cache = tableCache;
    const TableKey key{srcSize, dstSize, filter, tapMultiple};
    CachedTable* oldest = &cache.entries[0];
    for (CachedTable& entry : cache.entries) {
        // An unused slot has no table, so its default key can never count as a match.
        if (entry.table && entry.key == key) {
            entry.lastUse = ++cache.uses;
            return entry.table;
        }
        if (entry.lastUse < oldest->lastUse)
            oldest = &entry;
    }
    // The table is finished before the least recently used slot is overwritten, so a failed
    // allocation while building leaves the cache as it was. Replacing a slot drops only the
    // cache's reference, and callers still holding the old table keep it alive.
    auto table = std::make_shared<WeightTable>();
    buildWeightTable(*table, srcSize, dstSize, filter, tapMultiple);
    *oldest = CachedTable{key, table, ++cache.uses};
    return table;
}

} // namespace parvello::detail
