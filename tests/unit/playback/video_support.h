#pragma once

// Reading exported shows back with tools that are not the program's own: ffprobe for a video's
// streams and times, ffmpeg to decode its frames, giflib for an animated GIF's frames.

#include "imaging/picture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace parvello::test {

struct ProbedVideo {
    std::string codec;
    std::string pixelFormat;
    int width = 0;
    int height = 0;
    double duration = 0;                // seconds, of the whole file
    std::vector<double> frameTimes;     // each packet's time in seconds
    std::vector<double> frameDurations; // each packet's duration in seconds, 0 when not stated
};

ProbedVideo probeVideo(const std::filesystem::path& video);

// Every frame as 24-bit RGB, decoded as BT.709 studio range, one per stored frame.
std::vector<Picture> decodeVideoFrames(const std::filesystem::path& video, int width, int height);

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0; // hundredths of a second
    int paletteSize = 0;
    bool transparent = false;
    // The whole canvas once this frame is drawn over the ones before.
    Picture canvas;
};

struct DecodedGif {
    int width = 0, height = 0;
    bool loopsForever = false;
    std::vector<GifFrame> frames;
};

DecodedGif decodeGif(const std::filesystem::path& gif);

// The largest difference of any channel between two pictures' pixels in the given area, and
// their mean difference.
struct PixelDifference {
    int largest = 0;
    double mean = 0;
};
// What 4:2:0 video keeps: brightness pixel by pixel, colour only for areas. The differences of
// the BT.709 luma of each pixel, and of the mean colour of each 8 x 8 cell.
struct VideoDifference {
    PixelDifference luma;
    int cellLargest = 0;
};
VideoDifference compareAsVideo(const Picture& frame, int left, int top, const Picture& slide);

PixelDifference comparePixels(const Picture& a, int ax, int ay, const Picture& b, int bx, int by,
                              int width, int height);

} // namespace parvello::test
