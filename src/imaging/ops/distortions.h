#pragma once

// The "Bump map", "Lens" and "Wave" effects. Each reads a true-colour `src` (a black-and-white or
// empty one comes back unchanged) and writes `dst` of the same size (reused between calls, never
// `src`). Lens and wave move pixels and blend the four nearest source pixels; bump map shades
// pixels in place. A flat picture stays flat under all three.

#include "imaging/picture.h"

namespace parvello {

struct BumpMapParams {
    int azimuth = 135;  // direction the light comes from, degrees counter-clockwise from east
    int elevation = 45; // height of the light above the picture, 1 to 90 degrees
    int depth = 3;      // how strongly luminance differences read as relief, 1 to 20
    // The size of a pixel against the picture's own: a copy shrunk to a quarter for a preview
    // has slopes four times as steep from pixel to pixel, and counts them a quarter as much.
    double pixelSize = 1;
};

// Reads the picture's luminance as a relief lit by a distant light; flat areas keep their colour.
void applyBumpMap(const Picture& src, Picture& dst, const BumpMapParams& params);

struct LensParams {
    int centreX = -1; // the lens middle in pixels; -1 is the picture's middle
    int centreY = -1;
    int radius = 0;          // 0 is half the picture's shorter side
    double refraction = 2.0; // 1 (plain glass) to 10 (strong magnification of the middle)
};

void applyLens(const Picture& src, Picture& dst, const LensParams& params);

struct WaveParams {
    int amplitude = 10;      // pixels
    int wavelength = 60;     // pixels, at least 1
    int phase = 0;           // degrees
    bool reflective = false; // mirror at the edges instead of repeating the edge pixels
};

// Rows move sideways and columns up and down along sine waves.
void applyWave(const Picture& src, Picture& dst, const WaveParams& params);

} // namespace parvello
