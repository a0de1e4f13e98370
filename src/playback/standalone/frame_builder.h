#pragma once

// Makes a slide's frame from its rows as the decoder hands them over, in whatever order, so that
// a slide far larger than the screen is never held whole: unscaled, only the rows and columns of
// the part a window can show are kept; fitted, every row is added into an area average of the
// size it is shown at.

#include "imaging/codec.h"
#include "playback/standalone/slide_frame.h"

#include <vector>

namespace parvello::play {

// The size a slide of `width` x `height` is shown at: its own, or scaled down in proportion to
// fit the view when it is fitted and larger.
struct ShownSize {
    int width = 0;
    int height = 0;
};
ShownSize shownSize(const FrameView& view, int width, int height);

class FrameBuilder : public PlacedRowReceiver {
public:
    // The frame's buffer is reused.
    FrameBuilder(const FrameView& view, SlideFrame& frame);

    int scaleDown(int width, int height) override;
    bool start(const PictureShape& shape) override;
    Region wanted() const override;
    void row(int y, int x, int count, const std::uint8_t* pixels) override;
    // Turns the sums of a fitted slide into pixels; the frame is complete after it.
    void finish();

private:
    struct Spread {
        int first = 0;    // the output index the source pixel falls in
        float weight = 0; // its share there
        float next = 0;   // its share in the following index
    };
    static std::vector<Spread> spreads(int from, int to);
    void addRow(int y, int x, int count, const std::uint8_t* rgb);

    FrameView m_view;
    SlideFrame& m_frame;
    bool m_scaled = false;
    bool m_mono = false;
    std::vector<Spread> m_columns;
    std::vector<Spread> m_rows;
    std::vector<float> m_sums;    // the scaled slide's RGB sums, row by row
    std::vector<float> m_reduced; // one source row, scaled across
    std::vector<std::uint8_t> m_rgb;
};

} // namespace parvello::play
