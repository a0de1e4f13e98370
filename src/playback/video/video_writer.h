#pragma once

// Shows as videos through FFmpeg's libraries: H.264 in MP4 and VP9 in WebM. Each slide is one
// frame that lasts as long as the slide does, so a long show encodes quickly and stays small.

#include "imaging/result.h"
#include "playback/video/show_frames.h"

#include <filesystem>

namespace parvello {

enum class VideoFormat : std::uint8_t { Mp4, WebM };

// Both encoders take frames of at most this many pixels a side.
inline constexpr int MaxVideoSide = 16384;

// Writes the show; the file is replaced only when everything was written. An empty presentation
// writes nothing.
Status WriteVideo(const Presentation& presentation, const std::filesystem::path& path,
                  VideoFormat format, const ShowExportOptions& options,
                  const ExportProgress& progress = {});

} // namespace parvello
