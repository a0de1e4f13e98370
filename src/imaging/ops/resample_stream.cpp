/*
 * Scales a picture while its source rows are pushed in, keeping just enough recent rows in a ring
 * for the vertical filter to look back on. The constructor picks the path from which sides change
 * and which pass runs first, and sizes the buffers that path needs. After that, an empty or filled
 * fixedRing tells pushRow and makeRow which path they are on. pushRow stores a row, or writes it
 * straight out when the height stays, and then makes the output rows whose windows are complete.
 */
#include "imaging/ops/resample_stream.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace parvello {

namespace {

// A slide and its thumbnail.
constexpr std::size_t MaxSpareBuffers = 2;

std::size_t rgbSamples(int width) {
    return static_cast<std::size_t>(width) * 3;
}

} // namespace

ResampleStream::ResampleStream(int srcWidth, int srcHeight, int width, int height,
                               ResampleFilter filter)
    : m_srcWidth(std::max(srcWidth, 1)), m_srcHeight(std::max(srcHeight, 1)),
      m_scaleWidth(std::max(width, 1) != m_srcWidth),
      m_scaleHeight(std::max(height, 1) != m_srcHeight), m_code(detail::bestRowCode()) {
    assert(filter != ResampleFilter::None);
    if (std::vector<Buffers>& spares = spareBuffers(); !spares.empty()) {
        m_buffers = std::move(spares.back());
        spares.pop_back();
        // Clearing keeps the capacity for reuse but drops the old sizes. fixedRing in particular
        // must start empty, because a filled one means that the horizontal pass runs first.
        m_buffers.ring.clear();
        m_buffers.fixedRing.clear();
        m_buffers.padded.clear();
        m_buffers.fixedPadded.clear();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The tap multiples are the whole-picture resampler's, so the tables come out the same.
    if (m_scaleWidth)
        m_horizontal = detail::cachedWeightTable(m_srcWidth, width, filter, 4);
    if (m_scaleHeight)
        m_vertical = detail::cachedWeightTable(m_srcHeight, height, filter, 2);
    m_verticalFirst = detail::choosePassOrder(m_srcWidth, m_srcHeight, width, height,
                                              m_horizontal.get(), m_vertical.get())
                          .verticalFirst;
    m_out.reset(width, height, PixelFormat::Rgb24);

    // The filter reads `taps` pixels even from a narrower source, so the larger of the two counts:
    // 2 pixels with 4 taps need 12 + 16 = 28 samples.
    const std::size_t paddedSamples =
        m_scaleWidth
            ? rgbSamples(std::max(m_srcWidth, m_horizontal->taps)) + detail::PixelRowPadding
            : rgbSamples(m_srcWidth);
    if (!m_scaleHeight) {
        if (m_scaleWidth)
            m_buffers.padded.assign(paddedSamples, 0);
        return;
    }

    m_readyAfter.resize(static_cast<std::size_t>(height));
    int ready = 0;
    for (int y = 0; y < height; ++y) {
        const int first = m_vertical->first[y];
        // With 8 source rows and 4 taps, a window starting at row 2 is ready after row 5. The
        // running maximum keeps m_readyAfter from falling, so an output row is made just as its
        // last needed row arrives, while the ring still reaches back to `first`.
        ready = std::max(ready, std::min(first + m_vertical->taps, m_srcHeight) - 1);
        m_readyAfter[y] = ready;
        m_ringRows = std::max(m_ringRows, ready - first + 1);
    }
    m_rows.resize(static_cast<std::size_t>(m_vertical->taps));
    m_fixedRows.resize(static_cast<std::size_t>(m_vertical->taps));
    if (!m_scaleWidth || m_verticalFirst) {
        m_buffers.ring.resize(static_cast<std::size_t>(m_ringRows) * rgbSamples(m_srcWidth));
        if (m_scaleWidth)
            m_buffers.fixedPadded.assign(paddedSamples, 0);
    } else {
        m_buffers.padded.assign(paddedSamples, 0);
        m_buffers.fixedRing.resize(static_cast<std::size_t>(m_ringRows) * rgbSamples(width));
    }
}

// The buffers go to the spares of the thread that destroys the stream, which need not be the one
// that built it. Once that list is full they are freed with the object.
ResampleStream::~ResampleStream() {
    std::vector<Buffers>& spares = spareBuffers();
    if (spares.size() < MaxSpareBuffers)
        spares.push_back(std::move(m_buffers));
}

std::vector<ResampleStream::Buffers>& ResampleStream::spareBuffers() {
    thread_local std::vector<Buffers> spares;
    return spares;
}

// Row r lives in slot r % m_ringRows, so with 4 slots row 5 overwrites row 1.
std::uint8_t* ResampleStream::heldRow(int sourceRow) {
    return m_buffers.ring.data() +
           static_cast<std::size_t>(sourceRow % m_ringRows) * rgbSamples(m_srcWidth);
}

std::int16_t* ResampleStream::heldFixedRow(int sourceRow) {
    return m_buffers.fixedRing.data() +
           static_cast<std::size_t>(sourceRow % m_ringRows) * rgbSamples(m_out.width());
}

void ResampleStream::pushRow(const std::uint8_t* rgb) {
    if (m_rowsIn >= m_srcHeight || m_out.isNull())
        return;
    const int row = m_rowsIn++;
    const std::size_t srcSamples = rgbSamples(m_srcWidth);

    if (!m_scaleHeight) {
        if (m_scaleWidth) {
            // filterPixels reads past the end of the row, which the caller's memory need not
            // allow, so the row is copied in front of the zeroed padding.
            std::memcpy(m_buffers.padded.data(), rgb, srcSamples);
            detail::filterPixels(m_code, static_cast<const std::uint8_t*>(m_buffers.padded.data()),
                                 *m_horizontal, m_out.row(row));
        } else {
            std::memcpy(m_out.row(row), rgb, srcSamples);
        }
        return;
    }

    if (m_buffers.fixedRing.empty()) {
        std::memcpy(heldRow(row), rgb, srcSamples);
    } else {
        std::memcpy(m_buffers.padded.data(), rgb, srcSamples);
        detail::filterPixels(m_code, static_cast<const std::uint8_t*>(m_buffers.padded.data()),
                             *m_horizontal, heldFixedRow(row));
    }
    // One source row can complete several output rows when enlarging, or none when shrinking.
    while (m_nextOut < m_out.height() && m_readyAfter[m_nextOut] <= row)
        makeRow(m_nextOut++);
}

void ResampleStream::makeRow(int y) {
    const int first = m_vertical->first[y];
    const int last = m_srcHeight - 1;
    const int taps = m_vertical->taps;
    const std::int16_t* weights = m_vertical->weightsFor(y);
    const std::size_t outSamples = rgbSamples(m_out.width());

    if (!m_buffers.fixedRing.empty()) {
        // Windows run past the last row only when the source has fewer rows than taps. Those taps
        // weigh zero but still need a readable row: 3 rows with 4 taps use rows 0, 1, 2, 2.
        for (int k = 0; k < taps; ++k)
            m_fixedRows[k] = heldFixedRow(std::min(first + k, last));
        detail::filterRows(m_code, m_fixedRows.data(), weights, taps, m_out.row(y), outSamples);
        return;
    }
    for (int k = 0; k < taps; ++k)
        m_rows[k] = heldRow(std::min(first + k, last));
    if (!m_scaleWidth) {
        detail::filterRows(m_code, m_rows.data(), weights, taps, m_out.row(y), outSamples);
        return;
    }
    // This fills only the source-width part of fixedPadded, so the zeros behind it stay in place
    // for filterPixels.
    detail::filterRows(m_code, m_rows.data(), weights, taps, m_buffers.fixedPadded.data(),
                       rgbSamples(m_srcWidth));
    detail::filterPixels(m_code, static_cast<const std::int16_t*>(m_buffers.fixedPadded.data()),
                         *m_horizontal, m_out.row(y));
}

Picture ResampleStream::take(int dpiX, int dpiY) {
    m_out.setDpi(dpiX, dpiY);
    Picture out = std::move(m_out);
    m_out = Picture();
    return out;
}

} // namespace parvello
