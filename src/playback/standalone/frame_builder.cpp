/*
 * Turns decoded rows into a frame of 0xRRGGBB pixels, either cropping the slide to its middle or
 * averaging it down to fit the view. start() chooses between the two and sizes the buffers, and
 * wanted() reports which source region the choice needs. row() then copies the pixels into the
 * frame or adds them to running sums, placing each row by its y, so order does not matter. A
 * scaled slide has no pixels until finish() has converted the sums, so that call must come after
 * the last row.
 */
#include "playback/standalone/frame_builder.h"

#include <algorithm>
#include <cmath>

namespace parvello::play {

ShownSize shownSize(const FrameView& view, int width, int height) {
    if (!view.fit || (width <= view.width && height <= view.height) || view.width < 1 ||
        view.height < 1)
        return {width, height};
    // The tighter side decides: 4000 x 3000 in a view of 1920 x 1080 gives 0.48 and 0.36, so 0.36
    // is used and the result is 1440 x 1080. The lower clamp keeps a very thin slide from rounding
    // to nothing: 10000 x 3 in 1000 x 1000 becomes 1000 x 1.
    const double scale = std::min(static_cast<double>(view.width) / width,
                                  static_cast<double>(view.height) / height);
    return {std::clamp(static_cast<int>(std::lround(width * scale)), 1, view.width),
            std::clamp(static_cast<int>(std::lround(height * scale)), 1, view.height)};
}

FrameBuilder::FrameBuilder(const FrameView& view, SlideFrame& frame)
    : m_view(view), m_frame(frame) {}

// Tries the strongest reduction first, rounding the reduced size up. For 4000 x 3000 shown at 1440
// x 1080, factor 8 leaves 500 columns and 4 leaves 1000, both too few; 2 leaves 2000 x 1500 and is
// returned.
int FrameBuilder::scaleDown(int width, int height) {
    const ShownSize shown = shownSize(m_view, width, height);
    // The decoder's shrinking is cheap but coarse: it goes only as far as keeps the picture at
    // least as large as shown, and the area average does the rest.
    for (const int factor : {8, 4, 2})
        if ((width + factor - 1) / factor >= shown.width &&
            (height + factor - 1) / factor >= shown.height)
            return factor;
    return 1;
}

std::vector<FrameBuilder::Spread> FrameBuilder::spreads(int from, int to) {
    // Source pixel i covers [i, i + 1) * to / from of the output, at most two output pixels as
    // the slide only shrinks; its share of each is the length it covers there.
    std::vector<Spread> result(static_cast<std::size_t>(from));
    const double scale = static_cast<double>(to) / from;
    // Shrinking 3 pixels to 2, source pixel 1 covers 0.667 to 1.333: it falls in output 0 with
    // weight 0.333 and gives the other 0.333 to output 1.
    for (int i = 0; i < from; ++i) {
        const double begin = i * scale;
        const double end = (i + 1) * scale;
        // The limit keeps a rounding error at the far end from giving an index past the output.
        const int first = std::min(static_cast<int>(begin), to - 1);
        const double split = std::min(end, static_cast<double>(first + 1));
        Spread& spread = result[static_cast<std::size_t>(i)];
        spread.first = first;
        spread.weight = static_cast<float>(split - begin);
        // The last output pixel has no follower, so its next share is forced to 0; addRow() relies
        // on this to stay inside its buffers.
        spread.next = first + 1 < to ? static_cast<float>(std::max(0.0, end - split)) : 0.0f;
    }
    return result;
}

bool FrameBuilder::start(const PictureShape& shape) {
    m_mono = shape.format == PixelFormat::Mono1;
    // The size is worked out again from the shape given here, which sets the dimensions of all the
    // buffers below.
    const ShownSize shown = shownSize(m_view, shape.width, shape.height);
    m_frame.view = m_view;
    m_frame.slideWidth = shown.width;
    m_frame.slideHeight = shown.height;
    m_frame.problem.clear();
    m_scaled = shown.width != shape.width || shown.height != shape.height;
    if (m_scaled) {
        m_frame.left = 0;
        m_frame.top = 0;
        m_frame.width = shown.width;
        m_frame.height = shown.height;
        m_columns = spreads(shape.width, shown.width);
        m_rows = spreads(shape.height, shown.height);
        // The sums must start at zero, since addRow() only ever adds to them.
        m_sums.assign(static_cast<std::size_t>(shown.width) * shown.height * 3, 0.0f);
        m_reduced.resize(static_cast<std::size_t>(shown.width) * 3);
    } else {
        // The middle part that a window of the view's size shows; what lies outside it never
        // reaches the screen.
        m_frame.width = m_view.fit ? shape.width : std::min(shape.width, m_view.width);
        m_frame.height = m_view.fit ? shape.height : std::min(shape.height, m_view.height);
        // An unfitted slide 3000 pixels wide in a view of 1920 keeps 1920 columns, starting at
        // column 540.
        m_frame.left = (shape.width - m_frame.width) / 2;
        m_frame.top = (shape.height - m_frame.height) / 2;
    }
    m_frame.pixels.assign(static_cast<std::size_t>(m_frame.width) * m_frame.height, 0u);
    if (m_mono)
        m_rgb.resize(static_cast<std::size_t>(shape.width) * 3);
    return true;
}

PlacedRowReceiver::Region FrameBuilder::wanted() const {
    // Both tables hold one entry per source pixel, so their sizes are the full source dimensions:
    // an average needs every pixel.
    if (m_scaled)
        return {0, 0, static_cast<int>(m_columns.size()), static_cast<int>(m_rows.size())};
    return {m_frame.left, m_frame.top, m_frame.width, m_frame.height};
}

void FrameBuilder::row(int y, int x, int count, const std::uint8_t* pixels) {
    if (m_mono) {
        // A black-and-white row is always whole.
        for (int i = 0; i < count; ++i) {
            // Eight pixels share a byte, the leftmost in the highest bit: pixel 10 is bit 5 of
            // byte 1. A set bit is white.
            const bool white = (pixels[i >> 3] >> (7 - (i & 7))) & 1;
            std::fill_n(m_rgb.data() + static_cast<std::size_t>(i) * 3, 3, white ? 255 : 0);
        }
        pixels = m_rgb.data();
    }
    if (m_scaled) {
        addRow(y, x, count, pixels);
        return;
    }
    const int frameY = y - m_frame.top;
    if (frameY < 0 || frameY >= m_frame.height)
        return;
    // Only the overlap of the run with the kept columns is copied. With left at 540, a run of 100
    // pixels from x = 500 skips its first 40 and fills frame columns 0 to 59.
    const int begin = std::max(x, m_frame.left);
    const int end = std::min(x + count, m_frame.left + m_frame.width);
    std::uint32_t* out = m_frame.pixels.data() + static_cast<std::size_t>(frameY) * m_frame.width +
                         (begin - m_frame.left);
    for (const std::uint8_t* in = pixels + static_cast<std::size_t>(begin - x) * 3;
         in < pixels + static_cast<std::size_t>(end - x) * 3; in += 3)
        *out++ = static_cast<std::uint32_t>(in[0]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 |
                 in[2];
}

void FrameBuilder::addRow(int y, int x, int count, const std::uint8_t* rgb) {
    if (y < 0 || y >= static_cast<int>(m_rows.size()))
        return;
    // The scratch row still holds the previous source row and has to be cleared. Reducing across
    // first means that only the short, reduced row is added to the one or two output rows it
    // touches.
    std::fill(m_reduced.begin(), m_reduced.end(), 0.0f);
    const int end = std::min(x + count, static_cast<int>(m_columns.size()));
    for (int sx = std::max(0, x); sx < end; ++sx) {
        const Spread& column = m_columns[static_cast<std::size_t>(sx)];
        const std::uint8_t* in = rgb + static_cast<std::size_t>(sx - x) * 3;
        float* out = m_reduced.data() + static_cast<std::size_t>(column.first) * 3;
        for (int c = 0; c < 3; ++c)
            out[c] += column.weight * in[c];
        if (column.next > 0)
            for (int c = 0; c < 3; ++c)
                out[3 + c] += column.next * in[c];
    }
    const Spread& line = m_rows[static_cast<std::size_t>(y)];
    const std::size_t rowFloats = m_reduced.size();
    float* first = m_sums.data() + static_cast<std::size_t>(line.first) * rowFloats;
    for (std::size_t i = 0; i < rowFloats; ++i)
        first[i] += line.weight * m_reduced[i];
    if (line.next > 0) {
        float* second = first + rowFloats;
        for (std::size_t i = 0; i < rowFloats; ++i)
            second[i] += line.next * m_reduced[i];
    }
}

void FrameBuilder::finish() {
    // An unscaled slide was already written to the frame by row().
    if (!m_scaled)
        return;
    // Every output pixel has been covered by source pixels of a total area of one output pixel.
    const auto channel = [](float sum) {
        // Float weights may add up to slightly more than one, so a white area could otherwise
        // exceed 255 and spill into the neighbouring channel.
        return static_cast<std::uint32_t>(std::clamp(std::lround(sum), 0L, 255L));
    };
    const float* sum = m_sums.data();
    for (std::uint32_t& pixel : m_frame.pixels) {
        pixel = channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
        sum += 3;
    }
    // The sums are gone after this, so a scaled slide needs a new start() before finish() may run
    // again.
    m_sums = {};
}

} // namespace parvello::play
