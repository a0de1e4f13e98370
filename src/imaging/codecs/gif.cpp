// GIF through giflib: the first picture of the file. The logical screen around it, and its
// transparent pixels, are white. Pictures with more than 256 colours are reduced to an
// adaptive palette when written.

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/colour_index.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/pixels.h"
#include "imaging/codecs/quantise.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace parvello::codecs {

namespace {

// What readGif draws from. position stays at or below data.size(), and ranDry stays set once it is
// set, so failure() can tell a cut file from a damaged one.
struct Source {
    ByteView data;
    std::size_t position = 0;
    bool ranDry = false;
};

// giflib's read callback. A short count makes giflib fail the call in progress: with 10 bytes left
// and 255 wanted, this copies 10, sets ranDry and returns 10.
int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t count = std::min(wanted, source->data.size() - source->position);
    std::memcpy(out, source->data.data() + source->position, count);
    source->position += count;
    if (count < wanted)
        source->ranDry = true;
    return static_cast<int>(count);
}

// Owns the giflib handle. giflib keeps the address of the Source for its callback, so the Source
// has to outlive the reader.
class GifReader {
public:
    explicit GifReader(Source& source) { m_gif = DGifOpen(&source, readGif, &m_openError); }
    ~GifReader() {
        int error = 0;
        if (m_gif)
            DGifCloseFile(m_gif, &error);
    }
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    GifFileType* get() const { return m_gif; }
    int error() const { return m_gif ? m_gif->Error : m_openError; }

private:
    GifFileType* m_gif = nullptr;
    int m_openError = 0;
};

// Running dry is checked first, because giflib's own code would only say that some read failed.
// GifErrorString gives null for codes it does not know.
Error failure(const GifReader& reader, const Source& source) {
    if (source.ranDry)
        return Error{"the file is truncated"};
    const char* why = GifErrorString(reader.error());
    return Error{std::string("the GIF file is damaged") +
                 (why ? std::string(" (") + why + ")" : "")};
}

bool sniffGif(ByteView head) {
    return head.size() >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 ||
                                std::memcmp(head.data(), "GIF89a", 6) == 0);
}

// Interlaced pictures store every eighth row from 0, every eighth from 4, every fourth from
// 2, then the odd rows.
int storedRow(int index, int height, bool interlaced) {
    if (!interlaced)
        return index;
    const struct { int start, step; } passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes) {
        // Rows in this pass, rounded up. With height 10 the passes hold 2, 1, 2 and 5 rows, so
        // index 3 passes over 2 and 1 and becomes the first row of the third pass, row 2.
        const int rows = (height - pass.start + pass.step - 1) / pass.step;
        if (index < rows)
            return pass.start + index * pass.step;
        index -= std::max(rows, 0);
    }
    return 0;
}

// Expects DGifGetImageDesc to have just succeeded, since the lines are read from where it left
// off. `transparent` is a palette index, or -1 for none.
Result<Picture> decodeFrame(GifReader& reader, const Source& source, int transparent,
                            const DecodeOptions& options) {
    GifFileType* gif = reader.get();
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors)
        return Error{"the GIF file has no colour table"};
    if (Status size = checkPictureSize(frame.Width, frame.Height, options); !size)
        return size.error();

    // A frame outside the logical screen means the screen size is wrong; show the frame alone.
    const bool onScreen = frame.Left >= 0 && frame.Top >= 0 &&
                          frame.Left + frame.Width <= gif->SWidth &&
                          frame.Top + frame.Height <= gif->SHeight;
    // A 40-wide frame at left 80 on a 100-wide screen would reach 120, so the picture becomes just
    // the frame, placed at 0, 0.
    const int width = onScreen ? gif->SWidth : frame.Width;
    const int height = onScreen ? gif->SHeight : frame.Height;
    const int left = onScreen ? frame.Left : 0;
    const int top = onScreen ? frame.Top : 0;
    // The screen can be far larger than the frame, so its size is checked too before the picture
    // is allocated.
    if (Status size = checkPictureSize(width, height, options); !size)
        return size.error();

    const int colours = std::min(map->ColorCount, 256);
    std::array<Rgb, 256> palette{}; // indices beyond the table are black
    for (int i = 0; i < colours; ++i)
        palette[i] = Rgb{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
    // Whitened before the mono test, so that the test and the pixel loops see the final colours.
    if (transparent >= 0 && transparent < 256)
        palette[transparent] = White;
    // Beyond the first two, the entries are black or the transparent white.
    const bool mono = colours == 2 && monoPalette(palette[0], palette[1]) != MonoPalette::No;

    Picture picture(width, height, mono ? PixelFormat::Mono1 : PixelFormat::Rgb24);
    picture.fill(White);
    // An index is one byte, so it cannot go beyond the palette's 256 entries, however short the
    // file's table is.
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (int i = 0; i < frame.Height; ++i) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return failure(reader, source);
        const int y = top + storedRow(i, frame.Height, frame.Interlace);
        if (mono) {
            // The bit follows the colour, not the index, so it does not matter whether black or
            // white comes first in the table.
            for (int x = 0; x < frame.Width; ++x)
                picture.setBit(left + x, y, palette[line[x]] == White);
            continue;
        }
        std::uint8_t* out = picture.row(y) + static_cast<std::size_t>(left) * 3;
        for (int x = 0; x < frame.Width; ++x, out += 3) {
            const Rgb& c = palette[line[x]];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    }
    return picture;
}

// Walks the records up to the first image and returns it without looking further. Extensions on
// the way are searched for a transparent index.
Result<Picture> decodeGif(ByteView data, const DecodeOptions& options) {
    Source source{data};
    GifReader reader(source);
    GifFileType* gif = reader.get();
    if (!gif)
        return failure(reader, source);
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return failure(reader, source);
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                return failure(reader, source);
            return decodeFrame(reader, source, transparent, options);
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return failure(reader, source);
            // block[0] is the block's length and the flags follow at 1; the transparent index at 4
            // counts only if bit 0 of the flags is set. A later control block replaces an earlier
            // one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks have to be consumed, even unwanted ones, or the next record
            // type would be read from the middle of this extension.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return failure(reader, source);
            break;
        }
        case TERMINATE_RECORD_TYPE:
            return Error{"the GIF file holds no picture"};
        default:
            return Error{"the GIF file is damaged"};
        }
    }
}

// giflib's write callback. An exception must not travel through giflib's C frames, so lack of
// memory becomes a count of 0, which giflib takes as a failed write.
int writeGif(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

struct MapDelete {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

Result<Bytes> encodeGif(const Picture& picture, const EncodeOptions&) {
    if (picture.width() > 65535 || picture.height() > 65535)
        return Error{"the picture is too large for a GIF file"};
    // Exact colours are preferred; quantise() runs only when indexColours gives nothing.
    auto indexed = indexColours(picture, 256);
    if (!indexed) {
        auto reduced = quantise(picture, 256);
        if (!reduced)
            return reduced.error();
        indexed = std::move(*reduced);
    }
    // The table's size is a power of two, at least 2.
    int size = 2;
    while (size < static_cast<int>(indexed->palette.size()))
        size *= 2;
    // Five colours give a table of 8, the last three entries black.
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < indexed->palette.size(); ++i)
        colours[i] =
            GifColorType{indexed->palette[i].r, indexed->palette[i].g, indexed->palette[i].b};
    std::unique_ptr<ColorMapObject, MapDelete> map(GifMakeMapObject(size, colours.data()));
    if (!map)
        return Error{"there is not enough memory to write the picture"};

    // Has to outlive the handle, since closing still writes to it.
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeGif, &error);
    if (!gif)
        return Error{"the GIF file cannot be written"};
    // The colour table goes out with the screen, so the image brings none of its own. giflib needs
    // this order: screen, image, then lines, each only if the step before succeeded.
    bool ok =
        EGifPutScreenDesc(gif, picture.width(), picture.height(), 8, 0, map.get()) != GIF_ERROR &&
        EGifPutImageDesc(gif, 0, 0, picture.width(), picture.height(), false, nullptr) != GIF_ERROR;
    const std::size_t width = static_cast<std::size_t>(picture.width());
    for (int y = 0; ok && y < picture.height(); ++y)
        ok = EGifPutLine(gif, indexed->indices.data() + y * width, picture.width()) != GIF_ERROR;
    // Closing writes the trailer and frees the handle whatever happened before.
    ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
    // A partly written file is dropped, not returned.
    if (!ok)
        return Error{"the GIF file cannot be written"};
    return out;
}

} // namespace

const Codec gifCodec{ImageFormat::Gif, "GIF", sniffGif, decodeGif, encodeGif};

} // namespace parvello::codecs
