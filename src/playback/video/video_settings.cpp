#include "playback/video/video_settings.h"

namespace parvello {

VideoCodecSettings videoCodecSettings(VideoFormat format) {
    if (format == VideoFormat::Mp4)
        return {"mp4",
                "libx264",
                "H.264",
                10,
                {{"preset", "medium"}, {"tune", "stillimage"}, {"crf", "20"}, {"profile", "high"}},
                // The index goes to the front, so the video plays while it downloads.
                {{"movflags", "+faststart"}}};
    return {"webm",
            "libvpx-vp9",
            "VP9",
            10,
            {{"crf", "24"}, {"b", "0"}, {"deadline", "good"}, {"cpu-used", "2"}, {"row-mt", "1"}},
            {{"cues_to_front", "1"}}};
}

} // namespace parvello
