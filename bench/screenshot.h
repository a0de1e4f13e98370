#pragma once

// A deterministic picture that looks like a desktop screenshot: a gradient wallpaper, windows
// with title bars, flat panels, lines of anti-aliased text-like strokes, buttons and a photo-like
// area. Screenshots are what the program mostly resamples and reduces.

#include "imaging/picture.h"

namespace parvello::bench {

Picture makeScreenshot(int width = 1920, int height = 1080);

// The screenshot with a patch of its own colour at a place of its own, so that files and slides
// made from it differ.
Picture markedScreenshot(const Picture& base, int index, int patchWidth, int patchHeight);

} // namespace parvello::bench
