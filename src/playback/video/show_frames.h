#pragma once

// What an exported show looks like, frame by frame: every slide unscaled in the middle of a
// canvas the size of the largest slide, on the background colour, with its label in a caption
// bar below, on screen for its own time. The video and GIF writers share it, so both show the
// same thing the show player does.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/presentation.h"

#include <cstdint>
#include <functional>
#include <string>

namespace parvello {

struct ShowExportOptions {
    Rgb background{240, 240, 240};
    // Hundredths of a second, for slides whose own duration is 0.
    std::int32_t defaultDuration = 100;
    // Each label in a caption bar under its slide, as the show player's label panel shows it.
    bool labels = true;
};

// The hundredths of a second a slide stays on screen. The show player stays for ever on a
// slide whose time its timer cannot count (none at all, a negative one or one over 24 days)
// until the user moves on; a video cannot wait, so such a slide gets the default duration, and
// where that cannot be counted either, one second.
std::int64_t exportedSlideTime(std::int32_t duration, std::int32_t defaultDuration);

// A label shows only when it has something besides white space.
bool isBlankLabel(const std::string& label);

// The caption bar has the height of the show player's tool bar.
inline constexpr int CaptionBarHeight = 37;

struct ShowCanvas {
    int width = 0;
    int height = 0;
    // The slides are centred in the area above the caption bar.
    int slideAreaHeight = 0;
    bool captionBar = false;
};

// The canvas for a presentation: the largest width and the largest height, and a caption bar
// when labels are asked for and any slide has one. `evenSides` pads each side to an even number
// of pixels, as 4:2:0 video needs.
ShowCanvas showCanvas(const Presentation& presentation, bool labels, bool evenSides);

// The frames of a show, one per slide, each drawn into one reused canvas.
class ShowFrames {
public:
    ShowFrames(const Presentation& presentation, const ShowCanvas& canvas,
               const ShowExportOptions& options);

    int count() const { return m_presentation.count(); }
    // Draws slide `index` and returns the canvas, valid until the next call.
    Result<const Picture*> frame(int index);
    std::int64_t time(int index) const;

private:
    const Presentation& m_presentation;
    ShowCanvas m_layout;
    ShowExportOptions m_options;
    Picture m_canvas;
    Picture m_slide;
};

// Calls `progress` after each slide, if there is one.
using ExportProgress = std::function<void(int done, int total)>;

} // namespace parvello
