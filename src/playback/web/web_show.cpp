/*
 * Writes a presentation as a single HTML page: the page's start, one figure element per slide with
 * its picture, time and label, then the page's end with the script that plays them. Each figure is
 * written as soon as it is built, so only one slide's encoded picture is in memory at a time. The
 * file is committed after the last piece.
 */
#include "playback/web/web_show.h"

#include "imaging/atomic_file_writer.h"
#include "playback/show/show_sequence.h"
#include "playback/web/html_text.h"
#include "playback/web/web_show_page.h"
#include "presentation/picture_block.h"

#include <algorithm>
#include <cctype>

namespace parvello {

namespace {

Status write(AtomicFileWriter& out, std::string_view text) {
    return out.write(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A JPEG slide keeps the JPEG it is saved as; a compressed one becomes a lossless PNG, with a
// palette when it has few colours.
Result<std::string> pictureUri(const Picture& picture, bool jpeg) {
    std::string uri;
    Bytes bytes;
    if (jpeg) {
        if (Status made = encodePictureBlock(picture, BlockFormat::Jpeg, bytes); !made)
            return made.error();
        uri = "data:image/jpeg;base64,";
    } else {
        EncodeOptions options;
        options.pngPalette = true;
        auto png = encodePicture(picture, ImageFormat::Png, options);
        if (!png)
            return png.error();
        bytes = std::move(*png);
        uri = "data:image/png;base64,";
    }
    // Appended to the prefix already in place, so the result is a complete data URI.
    appendBase64(bytes, uri);
    return uri;
}

} // namespace

bool isWebShowName(const std::filesystem::path& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".html" || ext == ".htm";
}

const OutputKind& webShowOutputKind() {
    // Both are static, so the returned reference and the names stay valid for the whole run.
    static constexpr std::string_view names[] = {".html", ".htm"};
    static const OutputKind kind = outputKindOf("a web slide show", names);
    return kind;
}

Status WriteWebShow(const Presentation& presentation, const std::filesystem::path& path,
                    const WebShowOptions& options,
                    const std::function<void(int done, int total)>& progress) {
    if (presentation.isEmpty())
        return {};
    // Comes before the file is created, so a refused name leaves nothing behind.
    if (Status name = checkOutputFile(path, webShowOutputKind()); !name)
        return name;
    auto created = AtomicFileWriter::create(path);
    if (!created)
        return created.error();
    AtomicFileWriter& out = *created;
    if (Status written = write(out, webShowPageStart(options.background)); !written)
        return written;

    const int count = presentation.count();
    Picture picture;
    for (int i = 0; i < count; ++i) {
        const trslide& slide = presentation.slide(i);
        if (Status loaded = presentation.loadPicture(i, picture); !loaded)
            return Error{"Cannot save slide " + std::to_string(i + 1) + ": " +
                         loaded.error().message};
        auto uri = pictureUri(picture, slide.saveAsJpeg != 0);
        if (!uri)
            return Error{"Cannot save slide " + std::to_string(i + 1) + ": " + uri.error().message};
        // The same interval the show player would use; 0 when its timer would never fire.
        ShowState timing;
        timing.timerEnabled = true;
        timing.intervalMs = slideInterval(slide.duration, options.defaultDuration);
        // The page's script starts no timer for 0, so such a slide stays until the user moves on.
        const std::uint32_t ms = timerCounts(timing) ? timing.intervalMs : 0;
        // Escaped once for both attributes below. The browser turns the references back into
        // characters, and the script shows the label as plain text, so markup in a label appears
        // as typed.
        const std::string label = escapeHtml(slide.label);
        // Every figure starts hidden; the script reveals the first one. The attribute names and
        // the class are what the script and the style look for, so they have to change together.
        std::string html = "<figure class=\"slide\" hidden data-ms=\"" + std::to_string(ms) +
                           "\" data-label=\"" + label + "\"><img alt=\"" + label + "\" width=\"" +
                           std::to_string(picture.width()) + "\" height=\"" +
                           std::to_string(picture.height()) + "\" src=\"";
        // Base64 contains no quotes or ampersands, so the URI goes in without escaping.
        html += *uri;
        html += "\"></figure>\n";
        if (Status written = write(out, html); !written)
            return written;
        if (progress)
            progress(i + 1, count);
    }
    if (Status written = write(out, webShowPageEnd()); !written)
        return written;
    return out.commit();
}

} // namespace parvello
