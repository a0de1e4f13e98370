#pragma once

// Turns the frames a scanner sends into a picture: one grey or interleaved RGB frame, or three
// frames of one colour each; 1, 8 or 16 bits per sample with rows padded as the scanner likes.

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace parvello {

enum class ScanFrame {
    Gray,
    Rgb,
    Red,
    Green,
    Blue,
};

struct ScanFrameLayout {
    ScanFrame frame = ScanFrame::Gray;
    int depth = 8; // bits per sample: 1, 8 or 16 (16-bit samples in host order)
    int pixelsPerLine = 0;
    int bytesPerLine = 0; // at least what the pixels need; the rest is padding
    int lines = -1;       // -1 when the scanner learns the height while scanning
};

class ScanAssembler {
public:
    // Starts the next frame; fails on a layout that cannot be read or does not match the
    // frames before it.
    Status beginFrame(const ScanFrameLayout& layout);
    // Takes the next bytes of the current frame; fails when the picture grows beyond the size
    // a picture may have.
    Status append(std::span<const std::uint8_t> bytes);
    // The picture of all frames: 24-bit RGB, or Mono1 for a 1-bit grey frame.
    Result<Picture> finish(int dpi);

private:
    struct Frame {
        ScanFrameLayout layout;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Frame> m_frames;
};

} // namespace parvello
