#include "playback/video/show_export.h"

#include "playback/video/gif_show_writer.h"
#include "playback/video/video_writer.h"

#include <algorithm>
#include <cctype>

namespace parvello {

std::optional<ShowExportKind> showExportKindOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".mp4")
        return ShowExportKind::Mp4;
    if (ext == ".webm")
        return ShowExportKind::WebM;
    if (ext == ".gif")
        return ShowExportKind::Gif;
    return std::nullopt;
}

Status WriteShowExport(const Presentation& presentation, const std::filesystem::path& path,
                       ShowExportKind kind, const ShowExportOptions& options,
                       const ExportProgress& progress) {
    switch (kind) {
    case ShowExportKind::Mp4:
        return WriteVideo(presentation, path, VideoFormat::Mp4, options, progress);
    case ShowExportKind::WebM:
        return WriteVideo(presentation, path, VideoFormat::WebM, options, progress);
    case ShowExportKind::Gif:
        break;
    }
    return WriteGifShow(presentation, path, options, progress);
}

} // namespace parvello
