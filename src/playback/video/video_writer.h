#pragma once

// Shows as videos through FFmpeg's libraries: H.264 in MP4 and VP9 in WebM. Each slide is one
// frame that lasts as long as the slide does, so a long show encodes quickly and stays small.

#include "imaging/result.h"
#include "playback/video/show_frames.h"
#include "playback/video/video_settings.h"

#include <filesystem>

namespace parvello {

// Both encoders take frames of at most this many pixels a side.
inline constexpr int MaxVideoSide = 16384;

// Writes the show; the file is replaced only when everything was written. An empty presentation
// writes nothing.
Status WriteVideo(const Presentation& presentation, const std::filesystem::path& path,
                  VideoFormat format, const ShowExportOptions& options,
                  const ExportProgress& progress = {});
// The same with other encoder settings than the format's own.
Status WriteVideo(const Presentation& presentation, const std::filesystem::path& path,
                  VideoFormat format, const VideoCodecSettings& settings,
                  const ShowExportOptions& options, const ExportProgress& progress = {});

} // namespace parvello
