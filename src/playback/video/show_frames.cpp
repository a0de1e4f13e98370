/*
 * Works out an exported show's layout and timing and draws its frames. `showCanvas` fixes one size
 * for the whole show, and `ShowFrames` centres each slide in it, above the caption bar if there is
 * one. Frames share a single canvas, so each must be used or copied before the next is drawn.
 */
#include "playback/video/show_frames.h"

#include "playback/show/show_sequence.h"
#include "playback/video/caption_bar.h"

#include <algorithm>
#include <cstring>

namespace parvello {

namespace {

// In the unit of slide durations, which the GIF writer passes on as hundredths of a second: 100 is
// one second.
constexpr std::int64_t FallbackTime = 100;

// Lets `timerCounts` decide with the timer switched on, so the export follows the show's own rule.
bool counts(std::int32_t duration, std::int32_t defaultDuration) {
    ShowState timing;
    timing.timerEnabled = true;
    timing.intervalMs = slideInterval(duration, defaultDuration);
    return timerCounts(timing);
}

} // namespace

// With times that count, a duration of 300 gives 300, and a duration of 0 with a default of 500
// gives 500; with neither, the result is 100.
std::int64_t exportedSlideTime(std::int32_t duration, std::int32_t defaultDuration) {
    if (duration > 0 && counts(duration, defaultDuration))
        return duration;
    if (defaultDuration > 0 && counts(0, defaultDuration))
        return defaultDuration;
    return FallbackTime;
}

bool isBlankLabel(const std::string& label) {
    return std::all_of(label.begin(), label.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

ShowCanvas showCanvas(const Presentation& presentation, bool labels, bool evenSides) {
    const SlideSize largest = presentation.maxSize();
    ShowCanvas canvas;
    canvas.captionBar =
        labels && std::any_of(presentation.slides().begin(), presentation.slides().end(),
                              [](const trslide& s) { return !isBlankLabel(s.label); });
    canvas.width = largest.width;
    canvas.slideAreaHeight = largest.height;
    canvas.height = largest.height + (canvas.captionBar ? CaptionBarHeight : 0);
    if (evenSides) {
        canvas.width += canvas.width & 1;
        // The extra row goes to the slide area, so the caption bar keeps its height.
        if (canvas.height & 1) {
            ++canvas.height;
            ++canvas.slideAreaHeight;
        }
    }
    return canvas;
}

ShowFrames::ShowFrames(const Presentation& presentation, const ShowCanvas& canvas,
                       const ShowExportOptions& options)
    : m_presentation(presentation), m_layout(canvas), m_options(options),
      m_canvas(canvas.width, canvas.height) {}

std::int64_t ShowFrames::time(int index) const {
    return exportedSlideTime(m_presentation.slide(index).duration, m_options.defaultDuration);
}

Result<const Picture*> ShowFrames::frame(int index) {
    if (Status loaded = m_presentation.loadPicture(index, m_slide); !loaded)
        return Error{"Cannot read slide " + std::to_string(index + 1) + ": " +
                     loaded.error().message};
    // The row copies below take three bytes a pixel.
    if (m_slide.isMono())
        m_slide = m_slide.toRgb24();
    m_canvas.fill(m_options.background);
    // A slide larger than the area (its record said otherwise) is cut at the edges, as the
    // player's centred view would.
    const int width = std::min(m_slide.width(), m_layout.width);
    // On an area 800 wide, a slide 600 wide lands at `left` 100 with `fromX` 0; one 1000 wide
    // starts at `left` 0 and is read from `fromX` 100, losing 100 pixels on each side.
    const int height = std::min(m_slide.height(), m_layout.slideAreaHeight);
    const int left = (m_layout.width - width) / 2;
    const int top = (m_layout.slideAreaHeight - height) / 2;
    const int fromX = (m_slide.width() - width) / 2;
    const int fromY = (m_slide.height() - height) / 2;
    for (int y = 0; y < height; ++y)
        std::memcpy(m_canvas.row(top + y) + left * 3, m_slide.row(fromY + y) + fromX * 3,
                    static_cast<std::size_t>(width) * 3);
    if (m_layout.captionBar) {
        const std::string& label = m_presentation.slide(index).label;
        // A slide without a label shows an empty bar, so the picture does not jump.
        drawCaptionBar(m_canvas, m_layout.slideAreaHeight,
                       m_layout.height - m_layout.slideAreaHeight,
                       isBlankLabel(label) ? std::string() : label);
    }
    return &m_canvas;
}

} // namespace parvello
