#include "imaging/ops/resample.h"

#include "imaging/ops/resample_rows.h"
#include "imaging/ops/resample_weights.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace parvello {

using detail::RowCode;
using detail::WeightTable;

namespace {

constexpr int MaxThreads = 8;
// Costs of the passes in units of one multiply-add of a byte column down rows, measured with
// the AVX2 code: one multiply-add of an RGB pixel along a row, and the fixed cost of making one
// pixel along a row. They decide which pass goes first.
constexpr double PixelTapCost = 7.0;
constexpr double PixelCost = 33.0;
// Below this much work (about 0.15 ms) a second thread costs more than it saves.
constexpr double ThreadWorkThreshold = 5.0e6;

struct WorkerScratch {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int16_t> fixed;
    std::vector<const std::uint8_t*> byteRows;
    std::vector<const std::int16_t*> fixedRows;
    std::vector<int> ringHeld;
};

// Kept by the calling thread and lent to its helper threads, so that buffers are not fresh
// memory on every call (first writes to new pages are slow).
struct Scratch {
    WorkerScratch workers[MaxThreads];
};

thread_local Scratch scratch;

struct Job {
    const Picture& src;
    Picture& dst;
    const WeightTable* horizontal; // null when the width stays
    const WeightTable* vertical;   // null when the height stays
    bool verticalFirst;
    RowCode code;
};

std::size_t rgbSamples(int width) {
    return static_cast<std::size_t>(width) * 3;
}

// The rows under output row y's vertical window, each found by `rowAddress`.
template <typename T, typename RowAddress>
const T* const* windowRows(const Job& job, std::vector<const T*>& rows, int y,
                           RowAddress rowAddress) {
    const WeightTable& v = *job.vertical;
    const int last = job.src.height() - 1;
    rows.resize(static_cast<std::size_t>(v.taps));
    for (int k = 0; k < v.taps; ++k)
        rows[k] = rowAddress(std::min(v.first[y] + k, last));
    return rows.data();
}

// Output rows [y0, y1) of the job. Each output row comes out the same whichever thread makes it.
void runRows(const Job& job, WorkerScratch& worker, int y0, int y1) {
    const Picture& src = job.src;
    Picture& dst = job.dst;
    const std::size_t srcSamples = rgbSamples(src.width());
    const std::size_t dstSamples = rgbSamples(dst.width());
    const auto sourceRow = [&](int y) { return src.row(y); };

    if (!job.horizontal) {
        const WeightTable& v = *job.vertical;
        for (int y = y0; y < y1; ++y)
            detail::filterRows(job.code, windowRows(job, worker.byteRows, y, sourceRow),
                               v.weightsFor(y), v.taps, dst.row(y), dstSamples);
        return;
    }

    // filterPixels reads whole groups of taps, past the last pixel; the padding stays zero.
    const WeightTable& h = *job.horizontal;
    const std::size_t paddedSamples =
        rgbSamples(std::max(src.width(), h.taps)) + detail::PixelRowPadding;

    if (!job.vertical) {
        worker.bytes.assign(paddedSamples, 0);
        for (int y = y0; y < y1; ++y) {
            std::memcpy(worker.bytes.data(), src.row(y), srcSamples);
            detail::filterPixels(job.code, worker.bytes.data(), h, dst.row(y));
        }
        return;
    }

    const WeightTable& v = *job.vertical;
    if (job.verticalFirst) {
        worker.fixed.assign(paddedSamples, 0);
        std::int16_t* filtered = worker.fixed.data();
        for (int y = y0; y < y1; ++y) {
            detail::filterRows(job.code, windowRows(job, worker.byteRows, y, sourceRow),
                               v.weightsFor(y), v.taps, filtered, srcSamples);
            detail::filterPixels(job.code, static_cast<const std::int16_t*>(filtered), h,
                                 dst.row(y));
        }
        return;
    }

    // Horizontal first: the filtered source rows live in a ring just large enough for one
    // output row's window. Each slot remembers its row, so a row is filtered again only when it
    // has been pushed out (windows mostly slide down, but need not move monotonically).
    const int ringRows = v.taps;
    worker.bytes.assign(paddedSamples, 0);
    worker.fixed.resize(static_cast<std::size_t>(ringRows) * dstSamples);
    worker.ringHeld.assign(static_cast<std::size_t>(ringRows), -1);
    const auto ringRow = [&](int y) {
        return worker.fixed.data() + static_cast<std::size_t>(y % ringRows) * dstSamples;
    };
    for (int y = y0; y < y1; ++y) {
        const int end = std::min(v.first[y] + v.taps, src.height());
        for (int row = v.first[y]; row < end; ++row) {
            int& held = worker.ringHeld[static_cast<std::size_t>(row % ringRows)];
            if (held == row)
                continue;
            std::memcpy(worker.bytes.data(), src.row(row), srcSamples);
            detail::filterPixels(job.code, static_cast<const std::uint8_t*>(worker.bytes.data()), h,
                                 ringRow(row));
            held = row;
        }
        detail::filterRows(job.code, windowRows(job, worker.fixedRows, y, ringRow), v.weightsFor(y),
                           v.taps, dst.row(y), dstSamples);
    }
}

void runJob(const Job& job, double work, int threads) {
    const int height = job.dst.height();
    const int count =
        work < ThreadWorkThreshold ? 1 : std::clamp(threads, 1, std::min(MaxThreads, height));
    const auto rowAt = [&](int part) {
        return static_cast<int>(static_cast<long long>(height) * part / count);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(count));
    int part = 1;
    try {
        for (; part < count; ++part)
            helpers.emplace_back(runRows, std::cref(job), std::ref(scratch.workers[part]),
                                 rowAt(part), rowAt(part + 1));
    } catch (const std::system_error&) {
        // No thread to be had: this thread makes the rows left over itself.
        runRows(job, scratch.workers[0], rowAt(part), height);
    }
    runRows(job, scratch.workers[0], 0, rowAt(1));
    for (std::thread& helper : helpers)
        helper.join();
}

void resampleNearest(const Picture& src, Picture& dst, int width, int height) {
    const auto sourceIndex = [](int out, int srcSize, int dstSize) {
        return static_cast<int>((2 * static_cast<long long>(out) + 1) * srcSize /
                                (2 * static_cast<long long>(dstSize)));
    };
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[x] = sourceIndex(x, src.width(), width);

    dst.reset(width, height, src.format());
    int previous = -1;
    for (int y = 0; y < height; ++y) {
        const int sy = sourceIndex(y, src.height(), height);
        if (sy == previous) {
            std::memcpy(dst.row(y), dst.row(y - 1), dst.stride());
            continue;
        }
        previous = sy;
        if (src.isMono()) {
            for (int x = 0; x < width; ++x)
                dst.setBit(x, y, src.bit(columns[x], sy));
            continue;
        }
        const std::uint8_t* in = src.row(sy);
        std::uint8_t* out = dst.row(y);
        for (int x = 0; x < width; ++x, out += 3)
            std::memcpy(out, in + 3 * static_cast<std::size_t>(columns[x]), 3);
    }
}

void resampleFiltered(const Picture& src, Picture& dst, int width, int height,
                      ResampleFilter filter, int threads) {
    assert(src.format() == PixelFormat::Rgb24);
    if (width == src.width() && height == src.height()) {
        dst = src;
        return;
    }
    const std::shared_ptr<const WeightTable> horizontalTable =
        width == src.width() ? nullptr : detail::cachedWeightTable(src.width(), width, filter, 4);
    const std::shared_ptr<const WeightTable> verticalTable =
        height == src.height() ? nullptr
                               : detail::cachedWeightTable(src.height(), height, filter, 2);
    const WeightTable* horizontal = horizontalTable.get();
    const WeightTable* vertical = verticalTable.get();

    const detail::PassOrder order =
        detail::choosePassOrder(src.width(), src.height(), width, height, horizontal, vertical);
    dst.reset(width, height, PixelFormat::Rgb24);
    const Job job{src, dst, horizontal, vertical, order.verticalFirst, detail::bestRowCode()};
    runJob(job, order.work, threads);
}

} // namespace

detail::PassOrder detail::choosePassOrder(int srcWidth, int srcHeight, int width, int height,
                                          const WeightTable* horizontal,
                                          const WeightTable* vertical) {
    // The estimated cost of either order; the cheaper one wins.
    const auto rowsCost = [](double rows, double columns, const WeightTable* v) {
        return v ? rows * columns * v->taps : 0.0;
    };
    const auto pixelsCost = [](double rows, double pixels, const WeightTable* h) {
        return h ? rows * pixels * (PixelCost + PixelTapCost * h->taps) : 0.0;
    };
    const double verticalFirst =
        rowsCost(height, srcWidth * 3.0, vertical) + pixelsCost(height, width, horizontal);
    const double horizontalFirst =
        pixelsCost(srcHeight, width, horizontal) + rowsCost(height, width * 3.0, vertical);
    return {verticalFirst <= horizontalFirst, std::min(verticalFirst, horizontalFirst)};
}

std::string_view resampleFilterName(ResampleFilter filter) {
    const auto index = static_cast<std::size_t>(filter);
    return index < ResampleFilterNames.size() ? ResampleFilterNames[index] : std::string_view{};
}

std::optional<ResampleFilter> resampleFilterFromIndex(int index) {
    if (index < 0 || index >= ResampleFilterCount)
        return std::nullopt;
    return static_cast<ResampleFilter>(index);
}

void resample(const Picture& src, Picture& dst, int width, int height, ResampleFilter filter,
              int threads) {
    if (width < 1 || height < 1 || src.isNull()) {
        if (&src != &dst)
            dst = src;
        return;
    }
    if (&src == &dst) {
        Picture out;
        resample(src, out, width, height, filter, threads);
        dst = std::move(out);
        return;
    }
    if (filter == ResampleFilter::None)
        resampleNearest(src, dst, width, height);
    else if (src.isMono())
        resampleFiltered(src.toRgb24(), dst, width, height, filter, threads);
    else
        resampleFiltered(src, dst, width, height, filter, threads);
    dst.setDpi(src.dpiX(), src.dpiY());
}

Picture resample(const Picture& src, int width, int height, ResampleFilter filter, int threads) {
    Picture out;
    resample(src, out, width, height, filter, threads);
    return out;
}

} // namespace parvello
