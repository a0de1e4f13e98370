#pragma once

// Scaling a picture that arrives one row at a time, top to bottom, so that a picture far larger
// than its scaled copy never has to be held whole.

#include "imaging/ops/resample.h"
#include "imaging/ops/resample_rows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace parvello {

// Gives exactly the pixels resample() gives for the same sizes and filter (any but "None"): the
// same weights, the same order of passes, the same rounding. Only the source rows that the
// vertical filter's window still needs are kept.
class ResampleStream {
public:
    // Sides below 1 count as 1.
    ResampleStream(int srcWidth, int srcHeight, int width, int height, ResampleFilter filter);
    ~ResampleStream();
    ResampleStream(const ResampleStream&) = delete;
    ResampleStream& operator=(const ResampleStream&) = delete;

    int sourceWidth() const { return m_srcWidth; }
    int sourceHeight() const { return m_srcHeight; }
    // Rows received so far.
    int rowsIn() const { return m_rowsIn; }

    // The next source row: sourceWidth() RGB pixels. Rows past the last are ignored.
    void pushRow(const std::uint8_t* rgb);

    // The scaled picture once every source row has arrived (rows not yet made are black), with
    // the given resolution. Leaves the stream empty.
    Picture take(int dpiX, int dpiY);

private:
    void makeRow(int y);
    std::uint8_t* heldRow(int sourceRow);
    std::int16_t* heldFixedRow(int sourceRow);

    int m_srcWidth;
    int m_srcHeight;
    std::shared_ptr<const detail::WeightTable> m_horizontal; // null when the width stays
    std::shared_ptr<const detail::WeightTable> m_vertical;   // null when the height stays
    bool m_scaleWidth;
    bool m_scaleHeight;
    bool m_verticalFirst;
    detail::RowCode m_code;
    int m_rowsIn = 0;
    int m_nextOut = 0;
    // The last source row each output row's window needs, and no earlier than that of the rows
    // above it, since rows come out in order.
    std::vector<int> m_readyAfter;
    int m_ringRows = 1;
    // Taken from the thread's spares and given back at the end, so that a run of slides does not
    // write to fresh memory for every slide.
    struct Buffers {
        // The ring of recent source rows (vertical first) or of their horizontally filtered form
        // (horizontal first), `m_ringRows` deep.
        std::vector<std::uint8_t> ring;
        std::vector<std::int16_t> fixedRing;
        // A source row with the padding the pixel filter reads past its end.
        std::vector<std::uint8_t> padded;
        std::vector<std::int16_t> fixedPadded;
    };
    Buffers m_buffers;
    static std::vector<Buffers>& spareBuffers();
    std::vector<const std::uint8_t*> m_rows;
    std::vector<const std::int16_t*> m_fixedRows;
    Picture m_out;
};

} // namespace parvello
