#pragma once

// The encoders and their settings for each video format, chosen for what shows are made of:
// screenshots that stand still, with small text that must stay readable.

#include <array>
#include <cstdint>
#include <utility>

namespace parvello {

enum class VideoFormat : std::uint8_t;

struct VideoCodecSettings {
    const char* container;
    const char* encoder;
    const char* encoderDescription;
    // A key frame at least this often, counted in slides, so a jump decodes few frames.
    int keyFrameSlides;
    std::array<std::pair<const char*, const char*>, 5> options;
    std::array<std::pair<const char*, const char*>, 1> muxerOptions;
};

VideoCodecSettings videoCodecSettings(VideoFormat format);

} // namespace parvello
