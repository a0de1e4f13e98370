#pragma once

// The "Color Adjust" effects: tone and colour changes per pixel. Each reads a true-colour `src` (a
// black-and-white or empty one comes back unchanged) and writes `dst` (reused between calls, never
// `src` itself) of the same size; no pixel moves, and a picture of one flat colour stays flat.
// All-zero parameters give the picture back.

#include "imaging/picture.h"

namespace parvello {

struct ContrastParams {
    int contrast = 0;   // -100 (flat grey) to 100 (four times the spread around mid-grey)
    int brightness = 0; // -100 (black) to 100 (white), added after the contrast
};

struct HsvParams {
    int hue = 0;        // degrees added to the hue, -180 to 180
    int saturation = 0; // percentage points added to the saturation, -100 to 100
    int value = 0;      // percentage points added to the value, -100 to 100
};

struct HslParams {
    int hue = 0;        // degrees, -180 to 180
    int saturation = 0; // percentage points, -100 to 100
    int lightness = 0;  // percentage points, -100 to 100
};

struct RgbParams {
    int red = 0; // added to each channel, -255 to 255
    int green = 0;
    int blue = 0;
};

struct EqualizationParams {
    // The output range each channel's histogram is spread over.
    int low = 0;
    int high = 255;
};

void adjustContrast(const Picture& src, Picture& dst, const ContrastParams& params);
void adjustHsv(const Picture& src, Picture& dst, const HsvParams& params);
void adjustHsl(const Picture& src, Picture& dst, const HslParams& params);
void adjustRgb(const Picture& src, Picture& dst, const RgbParams& params);
// Spreads each channel's values so that their cumulative histogram is even over low..high; a
// channel with a single value keeps it.
void equalize(const Picture& src, Picture& dst, const EqualizationParams& params);

} // namespace parvello
