/*
 * Maps a file name's extension to an export kind and, once the output path has passed its check,
 * hands the show to the video or the GIF writer.
 */
#include "playback/video/show_export.h"

#include "imaging/output_file_check.h"
#include "playback/video/gif_show_writer.h"
#include "playback/video/video_writer.h"

namespace parvello {

namespace {

// Built on the first call and shared afterwards. Its extensions are the ones `showExportKindOf`
// accepts, so a new kind has to be added in both.
const OutputKind& exportOutputKind() {
    static constexpr std::string_view names[] = {".mp4", ".webm", ".gif"};
    static const OutputKind kind = outputKindOf("a video or an animated GIF", names);
    return kind;
}

} // namespace

std::optional<ShowExportKind> showExportKindOf(const std::filesystem::path& path) {
    const std::string ext = lowerExtension(path);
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
    // A symbolic link to a picture of another kind would be replaced by the video.
    if (Status name = checkOutputFile(path, exportOutputKind()); !name)
        return name;
    switch (kind) {
    case ShowExportKind::Mp4:
        return WriteVideo(presentation, path, VideoFormat::Mp4, options, progress);
    case ShowExportKind::WebM:
        return WriteVideo(presentation, path, VideoFormat::WebM, options, progress);
    case ShowExportKind::Gif:
        // Leaves the switch for the GIF writer below, so that the function ends in a return on
        // every path.
        break;
    }
    return WriteGifShow(presentation, path, options, progress);
}

} // namespace parvello
