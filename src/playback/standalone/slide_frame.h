#pragma once

// A slide ready for the screen: its pixels as 32-bit words 0x00RRGGBB (the layout of X11's
// 24- and 32-bit TrueColor displays), or the reason it cannot be shown.

#include "imaging/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvello::play {

struct SlideFrame {
    int slide = -1;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height, rows top to bottom
    std::string problem;               // set when the slide could not be decoded

    bool shown() const { return problem.empty(); }
};

// Converts a decoded picture into `frame`, reusing its buffer.
void fillFrame(const Picture& picture, SlideFrame& frame);

} // namespace parvello::play
