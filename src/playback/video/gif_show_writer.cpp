/*
 * Turns a show into GIF frames by comparing each drawn canvas with the last one kept. An unchanged
 * canvas only lengthens the pending frame's delay; a changed one sends the pending frame to giflib
 * and takes its place. giflib's output goes through a callback into the atomic writer, and the
 * first write failure is kept there, so that it can be reported in place of giflib's own message.
 * Opening must come before any frame, and closing before the file is committed.
 */
#include "playback/video/gif_show_writer.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/codecs/colour_index.h"
#include "imaging/codecs/quantise.h"
#include "playback/video/changed_area.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace parvello {

namespace {

// A frame's delay is a 16-bit count of hundredths; a longer slide waits through more frames.
constexpr std::int64_t LongestDelay = 65535;

struct MapDelete {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDelete>;

// Reached from the callback through giflib's `UserData`. `file` is only borrowed, so the writer
// must outlive the `GifShow` that holds this.
struct Sink {
    AtomicFileWriter& file;
    std::optional<Error> failure;
};

// Returning 0 in place of `length` tells giflib that the write failed. After the first failure
// nothing more reaches the file, not even the bytes giflib writes on closing.
int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<Sink*>(gif->UserData);
    if (sink->failure)
        return 0;
    if (Status written =
            sink->file.write(ByteView(data, static_cast<std::size_t>(std::max(length, 0))));
        !written) {
        sink->failure = written.error();
        return 0;
    }
    return length;
}

Picture crop(const Picture& canvas, const PixelRect& rect) {
    Picture part(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(part.row(y), canvas.row(rect.top + y) + rect.left * 3,
                    static_cast<std::size_t>(rect.width) * 3);
    return part;
}

// giflib wants a table of 2, 4, ... 256 entries.
ColourMap colourMap(const std::vector<Rgb>& palette) {
    // One colour gives a table of 2, 200 colours give 256. The entries past the palette stay
    // black.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
    return ColourMap(GifMakeMapObject(size, colours.data()));
}

// A part of the canvas waiting to be written. `delay` grows while the following slides look the
// same, so it can pass what one GIF frame holds; `put` splits it up.
struct Frame {
    PixelRect rect;
    codecs::IndexedPicture pixels;
    std::int64_t delay = 0;
};

class GifShow {
public:
    explicit GifShow(AtomicFileWriter& file) : m_sink{file, std::nullopt} {}
    // Closes the file on early error returns; after `close` the pointer is null and nothing is
    // left to do.
    ~GifShow() {
        int error = 0;
        if (m_gif)
            EGifCloseFile(m_gif, &error);
    }
    GifShow(const GifShow&) = delete;
    GifShow& operator=(const GifShow&) = delete;

    Status open(int width, int height, Rgb background);
    Status put(const Frame& frame);
    Status close();

private:
    Status failed();
    Status putImage(const PixelRect& rect, const codecs::IndexedPicture& pixels, std::int64_t delay,
                    int transparent = NO_TRANSPARENT_COLOR);

    Sink m_sink;
    GifFileType* m_gif = nullptr;
};

// The file's own error comes first, because giflib knows just that the callback fell short.
Status GifShow::failed() {
    if (m_sink.failure)
        return *m_sink.failure;
    const char* why = GifErrorString(m_gif ? m_gif->Error : 0);
    return Error{std::string("Cannot write the animated GIF") +
                 (why ? std::string(": ") + why : "")};
}

Status GifShow::open(int width, int height, Rgb background) {
    int error = 0;
    m_gif = EGifOpen(&m_sink, writeBytes, &error);
    if (!m_gif)
        return Error{std::string("Cannot write the animated GIF: ") + GifErrorString(error)};
    // Set before the screen descriptor, which writes the header: the graphics control and
    // application extensions belong to GIF89a.
    EGifSetGifVersion(m_gif, true);
    // The global table holds just the background; each picture brings its own table in `putImage`.
    const ColourMap screen = colourMap({background});
    if (!screen || EGifPutScreenDesc(m_gif, width, height, 8, 0, screen.get()) == GIF_ERROR)
        return failed();
    // The application extension that makes browsers play the frames again and again.
    static const GifByteType loop[] = {1, 0, 0};
    const bool looped = EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
                        EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
                        EGifPutExtensionBlock(m_gif, sizeof loop, loop) != GIF_ERROR &&
                        EGifPutExtensionTrailer(m_gif) != GIF_ERROR;
    return looped ? Status{} : failed();
}

Status GifShow::putImage(const PixelRect& rect, const codecs::IndexedPicture& pixels,
                         std::int64_t delay, int transparent) {
    GraphicsControlBlock control{};
    // Leaves the picture on screen, which the next frame relies on, as it stores only the area
    // that changed.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay);
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    const ColourMap map = colourMap(pixels.palette);
    if (!map ||
        EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR ||
        EGifPutImageDesc(m_gif, rect.left, rect.top, rect.width, rect.height, false, map.get()) ==
            GIF_ERROR)
        return failed();
    for (int y = 0; y < rect.height; ++y) {
        auto* row = const_cast<GifPixelType*>(pixels.indices.data() +
                                              static_cast<std::size_t>(y) * rect.width);
        if (EGifPutLine(m_gif, row, rect.width) == GIF_ERROR)
            return failed();
    }
    return {};
}

// A delay of 150000 is written as 65535 with the picture, then as waits of 65535 and 18930. The
// picture goes out even when the delay is 0.
Status GifShow::put(const Frame& frame) {
    std::int64_t left = frame.delay;
    if (Status put = putImage(frame.rect, frame.pixels, std::min(left, LongestDelay)); !put)
        return put;
    left -= std::min(left, LongestDelay);
    // Each further wait is a frame of one transparent pixel, which changes nothing.
    const codecs::IndexedPicture nothing{{Rgb{}}, {0}};
    while (left > 0) {
        if (Status put = putImage(PixelRect{0, 0, 1, 1}, nothing, std::min(left, LongestDelay), 0);
            !put)
            return put;
        left -= std::min(left, LongestDelay);
    }
    return {};
}

Status GifShow::close() {
    int error = 0;
    // Cleared first, so that the destructor does not close the file again even when closing fails.
    // Closing writes the trailer, so the callback can still fail here for the first time.
    GifFileType* gif = std::exchange(m_gif, nullptr);
    if (EGifCloseFile(gif, &error) == GIF_ERROR || m_sink.failure) {
        if (m_sink.failure)
            return *m_sink.failure;
        return Error{std::string("Cannot write the animated GIF: ") + GifErrorString(error)};
    }
    return {};
}

Picture rows(const Picture& picture, int top, int bottom) {
    return crop(picture, PixelRect{0, top, picture.width(), bottom - top});
}

// The index of the palette colour nearest to each pixel.
std::vector<std::uint8_t> nearestIndices(const Picture& picture, const std::vector<Rgb>& palette) {
    std::vector<std::uint8_t> indices;
    indices.reserve(static_cast<std::size_t>(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb p = picture.pixel(x, y);
            int best = 0;
            // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first
            // colour is taken to begin with; of equally near colours the first wins.
            int bestDistance = 1 << 30;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const int dr = p.r - palette[i].r, dg = p.g - palette[i].g, db = p.b - palette[i].b;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                }
            }
            indices.push_back(static_cast<std::uint8_t>(best));
        }
    return indices;
}

// A frame's palette: its exact colours when there are at most 256. When the slide has at most
// 256 but its caption's soft type adds more, the slide keeps its exact colours and the caption
// bar (rows from `barTop` on) makes do with the rest of the table.
Result<codecs::IndexedPicture> indexed(const Picture& part, int barTop) {
    if (auto exact = codecs::indexColours(part, 256))
        return std::move(*exact);
    // The part has no slide rows or no bar rows, so there is nothing to divide. With a slide area
    // 480 high, a part from row 300 on has a `barTop` of 180, and one from row 490 on has -10.
    if (barTop <= 0 || barTop >= part.height())
        return codecs::quantise(part, 256);
    auto slide = codecs::indexColours(rows(part, 0, barTop), 256);
    if (!slide)
        return codecs::quantise(part, 256);
    const Picture bar = rows(part, barTop, part.height());
    const int left = 256 - static_cast<int>(slide->palette.size());
    // With 255 or 256 slide colours there is no room for a palette of the bar's own, so its pixels
    // take the nearest slide colours.
    if (left < 2) {
        const std::vector<std::uint8_t> indices = nearestIndices(bar, slide->palette);
        slide->indices.insert(slide->indices.end(), indices.begin(), indices.end());
        return std::move(*slide);
    }
    auto reduced = codecs::quantise(bar, left);
    if (!reduced)
        return reduced.error();
    // At most 254 here, so it fits a byte. With 200 slide colours the bar is allowed 56, and its
    // index 3 becomes 203.
    const auto offset = static_cast<std::uint8_t>(slide->palette.size());
    slide->palette.insert(slide->palette.end(), reduced->palette.begin(), reduced->palette.end());
    for (const std::uint8_t index : reduced->indices)
        slide->indices.push_back(static_cast<std::uint8_t>(index + offset));
    return std::move(*slide);
}

} // namespace

Status WriteGifShow(const Presentation& presentation, const std::filesystem::path& path,
                    const ShowExportOptions& options, const ExportProgress& progress) {
    if (presentation.isEmpty())
        return {};
    const ShowCanvas canvas = showCanvas(presentation, options.labels, false);
    auto created = AtomicFileWriter::create(path);
    if (!created)
        return created.error();
    // Declared after `created`, so on an early return it is destroyed first, while the file its
    // sink writes to still exists.
    GifShow gif(*created);
    if (Status opened = gif.open(canvas.width, canvas.height, options.background); !opened)
        return opened;

    ShowFrames frames(presentation, canvas, options);
    const int count = frames.count();
    // What the viewer sees once the pending frame is shown; that frame waits until it is known
    // how long nothing changes.
    Picture shown;
    std::optional<Frame> pending;
    for (int i = 0; i < count; ++i) {
        auto frame = frames.frame(i);
        if (!frame)
            return frame.error();
        const Picture& now = **frame;
        // The first frame covers the whole canvas; `shown` is still empty then and cannot be
        // compared.
        std::optional<PixelRect> area = PixelRect{0, 0, now.width(), now.height()};
        if (pending)
            area = changedArea(shown, now);
        if (!area) {
            pending->delay += frames.time(i);
        } else {
            if (pending)
                if (Status put = gif.put(*pending); !put)
                    return put;
            auto pixels = indexed(crop(now, *area), canvas.slideAreaHeight - area->top);
            if (!pixels)
                return Error{"Cannot write slide " + std::to_string(i + 1) + ": " +
                             pixels.error().message};
            pending = Frame{*area, std::move(*pixels), frames.time(i)};
            // Kept as a picture of its own: the next call to `frames.frame` draws over the canvas
            // that `now` refers to.
            shown = now;
        }
        if (progress)
            progress(i + 1, count);
    }
    // The last frame is still waiting, since the loop writes a frame only when a later one
    // differs.
    if (Status put = gif.put(*pending); !put)
        return put;
    if (Status closed = gif.close(); !closed)
        return closed;
    return created->commit();
}

} // namespace parvello
