#pragma once

// The encoders and their settings for each video format, chosen for what shows are made of:
// screenshots that stand still, with small text that must stay readable. The quality settings
// were chosen by decoding screenshots of 8- and 9-point text (black, grey, red, white on blue)
// and looking at them enlarged: x264's default CRF 23 leaves ringing around the letters, CRF 20
// with its still-image tuning (less deblocking, stronger psycho-visual tuning) looks like the
// original but for the colour that 4:2:0 halves, and CRF 18 adds size without a visible gain.
// VP9 at CRF 31 blurs light text on dark a little; CRF 24 keeps it clean for 17 % more size.

#include <cstdint>
#include <utility>
#include <vector>

namespace parvello {

enum class VideoFormat : std::uint8_t { Mp4, WebM };

struct VideoCodecSettings {
    const char* container;
    const char* encoder;
    const char* encoderDescription;
    // A key frame at least this often, counted in slides, so a jump decodes few frames.
    int keyFrameSlides;
    std::vector<std::pair<const char*, const char*>> options;
    std::vector<std::pair<const char*, const char*>> muxerOptions;
};

VideoCodecSettings videoCodecSettings(VideoFormat format);

} // namespace parvello
