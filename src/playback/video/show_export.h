#pragma once

// The shows that are exported rather than saved: videos and animated GIFs, told by the file
// name's extension. Writing one leaves the presentation unsaved, as a web show does.

#include "imaging/result.h"
#include "playback/video/show_frames.h"

#include <filesystem>
#include <optional>

namespace parvello {

enum class ShowExportKind : std::uint8_t { Mp4, WebM, Gif };

// ".mp4", ".webm" or ".gif" in any case.
std::optional<ShowExportKind> showExportKindOf(const std::filesystem::path& path);

Status WriteShowExport(const Presentation& presentation, const std::filesystem::path& path,
                       ShowExportKind kind, const ShowExportOptions& options,
                       const ExportProgress& progress = {});

} // namespace parvello
