/*
 * Decodes a bitmap that begins at its info header, from a BMP file or an icon. `readLayout` parses
 * and checks the headers, masks and colour table into a `Layout`, on which both ways of decoding
 * build. `decodeDib` can reach any row, in memory or through `FilePieces`, and so handles
 * run-length codes, alpha and icon masks; `decodeDibInStoredOrder` takes rows as they arrive and
 * returns false for what needs more than that. Offsets count from the info header, and rows are
 * numbered as stored until `outputRow` turns them into picture rows.
 */
#include "imaging/codecs/dib.h"

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/pixels.h"
#include "imaging/codecs/resolution.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace parvello::codecs {

namespace {

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiAlphaBitfields = 6;

constexpr std::uint32_t CoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr std::uint32_t InfoHeaderSize = 40;

Error truncated() {
    return Error{"the file is truncated"};
}

Error damaged(DibKind kind) {
    return Error{kind == DibKind::File ? "the BMP header is damaged"
                                       : "the bitmap header of the icon is damaged"};
}

// One colour channel of a 16- or 32-bit pixel, given by a contiguous bit mask.
struct Channel {
    // `channelFor` derives `shift` and `bits` from `mask`; 0 bits means that the channel is
    // absent.
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Mask 0x03E0 has shift 5 and 5 bits, so pixel 0x7FFF yields 31 before scaling. Channels wider
    // than 16 bits keep their top 16.
    std::uint8_t from(std::uint32_t pixel) const {
        if (bits == 0)
            return 0;
        std::uint32_t value = (pixel & mask) >> shift;
        int valueBits = bits;
        if (valueBits > 16) {
            value >>= valueBits - 16;
            valueBits = 16;
        }
        return scaleToByte(value, valueBits);
    }
};

// Gives nothing for a mask with gaps. Shifted down, a contiguous mask is all ones and shares no
// bit with its successor: 0x03E0 gives 0x1F & 0x20 = 0, while 0x0500 gives 5 & 6 = 4 and is
// refused.
std::optional<Channel> channelFor(std::uint32_t mask) {
    // A zero mask must leave here: it has 32 trailing zeros, and shifting a 32-bit value by 32 is
    // undefined.
    if (mask == 0)
        return Channel{};
    const int shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> shift;
    if ((bits & (bits + 1)) != 0)
        return std::nullopt;
    return Channel{mask, shift, std::popcount(bits)};
}

struct Header {
    std::uint32_t size = 0;
    // 64 bits, so that negating the lowest 32-bit height or multiplying the width by the bit depth
    // cannot overflow.
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t perMetreX = 0;
    std::uint32_t perMetreY = 0;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    // Set if the compression field calls for masks; larger headers carry mask fields even when
    // these do not count.
    bool masksGiven = false;
};

bool windowsHeaderSize(std::uint32_t size) {
    return size == InfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 2.x headers may stop after any field from 16 bytes up to 64; missing fields are zero.
bool os2HeaderSize(std::uint32_t size) {
    return size >= 16 && size <= 64 && size % 4 == 0;
}

} // namespace

bool knownDibHeaderSize(std::uint32_t size) {
    return size == CoreHeaderSize || windowsHeaderSize(size) || os2HeaderSize(size);
}

namespace {

// Reads the info header and any masks after it; leaves `reader` at the colour table.
Result<Header> readHeader(ByteReader& reader, DibKind kind) {
    Header header;
    header.size = reader.le32();
    if (reader.failed())
        return truncated();
    if (header.size == CoreHeaderSize) {
        header.width = reader.le16();
        header.height = reader.le16();
        reader.le16(); // planes
        header.bitsPerPixel = reader.le16();
        if (reader.failed())
            return truncated();
        return header;
    }
    if (!knownDibHeaderSize(header.size))
        return damaged(kind);
    // Sizes 40, 52 and 56 pass both size tests and are treated as Windows headers.
    const bool windows = windowsHeaderSize(header.size);
    // Takes the whole header off `reader`, which then stands behind it however many fields are
    // read below.
    ByteView fields = reader.bytes(header.size - 4);
    if (reader.failed())
        return truncated();
    // Fields beyond a short header read as zero.
    ByteReader f(fields);
    header.width = f.les32();
    const std::int64_t height = f.les32();
    f.le16(); // planes
    header.bitsPerPixel = f.le16();
    header.compression = f.le32();
    f.le32(); // image size, often zero or wrong
    header.perMetreX = f.le32();
    header.perMetreY = f.le32();
    header.coloursUsed = f.le32();
    f.le32(); // important colours
    header.topDown = height < 0;
    header.height = height < 0 ? -height : height;

    const bool bitfields =
        header.compression == BiBitfields || header.compression == BiAlphaBitfields;
    // In OS/2 headers these values name other compressions, so 3 must not be taken for bit masks.
    if (!windows && (header.compression == BiBitfields || header.compression == 4))
        return Error{"this kind of OS/2 bitmap compression is not supported"};
    // Windows headers above 40 bytes hold the masks inside, so they come from `f`. A 40-byte
    // header has them behind it; reading them from `reader` moves the start of the colour table on
    // by 12 or 16 bytes.
    if (windows && header.size > InfoHeaderSize) {
        for (int i = 0; i < (header.size >= 56 ? 4 : 3); ++i)
            header.masks[i] = f.le32();
        header.masksGiven = bitfields;
    } else if (bitfields) {
        for (int i = 0; i < (header.compression == BiAlphaBitfields ? 4 : 3); ++i)
            header.masks[i] = reader.le32();
        if (reader.failed())
            return truncated();
        header.masksGiven = true;
    }
    return header;
}

// Later steps rely on these pairs: `decodeRle` expects 4 or 8 bits, and the channel masks are set
// up for 16 and 32.
Status checkCompression(const Header& header, DibKind kind) {
    const int bpp = header.bitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return damaged(kind);
    switch (header.compression) {
    case BiRgb:
        return {};
    case BiRle8:
        return bpp == 8 ? Status{} : Status{damaged(kind)};
    case BiRle4:
        return bpp == 4 ? Status{} : Status{damaged(kind)};
    case BiBitfields:
    case BiAlphaBitfields:
        return bpp == 16 || bpp == 32 ? Status{} : Status{damaged(kind)};
    default:
        return Error{"this kind of BMP compression (" + std::to_string(header.compression) +
                     ") is not supported"};
    }
}

struct Pixels {
    ByteView data;            // the whole bitmap, from the info header on
    std::size_t start = 0;    // of the first stored row
    std::size_t rowBytes = 0; // stored row length, padded to 4 bytes
    // Has 256 entries whatever the file supplies, so an index of up to 8 bits stays in range when
    // the stored table is shorter.
    std::array<Rgb, 256> palette{};
    std::array<Channel, 4> channels{};
    bool useAlpha = false;
};

// Bytes from the first stored row to the end of the last one's pixels; `rowBytes` gets the
// padded row length.
std::size_t storedBytes(std::int64_t width, int bits, std::int64_t height, std::size_t& rowBytes) {
    // A row of 10 one-bit pixels takes 2 bytes, padded to 4, so 3 rows need 4 * 2 + 2 = 10 bytes.
    // `height` must be at least 1, as `height - 1` becomes unsigned.
    rowBytes = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
    return rowBytes * static_cast<std::size_t>(height - 1) +
           static_cast<std::size_t>((width * bits + 7) / 8);
}

// In a bottom-up bitmap of 5 rows, stored row 0 is picture row 4.
int outputRow(const Header& header, std::int64_t storedRow) {
    return static_cast<int>(header.topDown ? storedRow : header.height - 1 - storedRow);
}

// Depth 24 is not handled here; `decodeRgbRow` copies such rows itself.
std::uint32_t storedPixel(const std::uint8_t* row, int x, int bpp) {
    switch (bpp) {
    case 16:
        return row[x * 2] | row[x * 2 + 1] << 8;
    case 32:
        return static_cast<std::uint32_t>(row[x * 4]) | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
               static_cast<std::uint32_t>(row[x * 4 + 3]) << 24;
    default: { // 1, 2, 4 or 8 bits, most significant first
        // At 4 bits, pixel 3 starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0, which is the low
        // half.
        const int bit = x * bpp;
        return (row[bit >> 3] >> (8 - bpp - (bit & 7))) & ((1u << bpp) - 1);
    }
    }
}

// The stored rows, in memory or read from the file one at a time.
struct StoredRows {
    const Pixels& pixels;
    std::int64_t height = 0;
    std::size_t lastRowBytes = 0; // the last row need not be padded
    FilePieces* file = nullptr;
    std::uint64_t fileBase = 0; // where `pixels.data` begins in the file
    // Reused for each row read from a file, so a pointer from `row` holds only until the next
    // call.
    std::vector<std::uint8_t> buffer;

    // Null when the file ends before the row does.
    const std::uint8_t* row(std::int64_t y) {
        // Nothing is checked for rows in memory; `decodeDib` compares the data size with
        // `storedBytes` beforehand.
        const std::size_t offset = pixels.start + static_cast<std::size_t>(y) * pixels.rowBytes;
        if (!file)
            return pixels.data.data() + offset;
        // Asking for the last row's padding would fail on a file that ends with its last pixel.
        const std::size_t length = y == height - 1 ? lastRowBytes : pixels.rowBytes;
        buffer.resize(pixels.rowBytes);
        if (file->readAt(buffer.data(), length, fileBase + offset) != length)
            return nullptr;
        return buffer.data();
    }
};

// Stops at the first pixel with nonzero alpha. If there is none, all rows are read, and those of a
// file are then read a second time to be decoded.
bool anyAlpha(const Header& header, const Pixels& pixels, StoredRows& rows) {
    const Channel& alpha = pixels.channels[3];
    for (std::int64_t y = 0; y < header.height; ++y) {
        const std::uint8_t* row = rows.row(y);
        if (!row)
            return false; // the rows themselves say that the file is truncated
        for (int x = 0; x < header.width; ++x)
            if (storedPixel(row, x, header.bitsPerPixel) & alpha.mask)
                return true;
    }
    return false;
}

void decodeRgbRow(const Header& header, const Pixels& pixels, const std::uint8_t* row,
                  std::uint8_t* out) {
    const int width = static_cast<int>(header.width);
    const int bpp = header.bitsPerPixel;
    if (bpp == 24) {
        for (int x = 0; x < width; ++x, row += 3, out += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
        return;
    }
    if (bpp <= 8) {
        for (int x = 0; x < width; ++x, out += 3) {
            const Rgb c = pixels.palette[storedPixel(row, x, bpp)];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
        return;
    }
    // Only 16 and 32 bits are left here, the depths for which `readLayout` fills the channels.
    const auto& [red, green, blue, alpha] = pixels.channels;
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t v = storedPixel(row, x, bpp);
        out[0] = red.from(v);
        out[1] = green.from(v);
        out[2] = blue.from(v);
        if (pixels.useAlpha) {
            const std::uint8_t a = alpha.from(v);
            for (int i = 0; i < 3; ++i)
                out[i] = overWhite(out[i], a);
        }
    }
}

// Checks `x` alone; the caller passes a row made from a `y` below the height.
void putPixel(Picture& picture, std::int64_t x, int y, Rgb colour) {
    if (x < picture.width())
        picture.setPixel(static_cast<int>(x), y, colour);
}

// Run-length coded rows. Pixels that the codes skip keep colour 0 of the table.
Status decodeRle(const Header& header, const Pixels& pixels, Picture& picture) {
    picture.fill(pixels.palette[0]);
    const bool rle4 = header.compression == BiRle4;
    ByteReader reader(pixels.data, pixels.start);
    std::int64_t x = 0;
    std::int64_t y = 0;
    // `x` and `y` count in stored order. The loop ends at an end-of-bitmap code or once `y` passes
    // the last row, so a stream without that code is accepted.
    while (y < header.height) {
        const int count = reader.u8();
        const int code = reader.u8();
        // Must come before the codes are used: missing bytes read as zero, and two zeros would
        // pass for an end of line.
        if (reader.failed())
            return truncated();
        const int row = outputRow(header, y);
        if (count > 0) {
            // A 4-bit run alternates between two colours: the bytes 5, 0x12 give indices 1, 2, 1,
            // 2, 1. In an 8-bit run both are the same.
            const Rgb first = pixels.palette[rle4 ? code >> 4 : code];
            const Rgb second = pixels.palette[rle4 ? code & 15 : code];
            for (int i = 0; i < count && x < header.width; ++i, ++x)
                putPixel(picture, x, row, i % 2 ? second : first);
            continue;
        }
        if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of bitmap
            break;
        } else if (code == 2) { // move right and up
            // Counts from the current place. If `x` passes the right edge, nothing more is drawn
            // until it is reset; if `y` passes the last row, the loop ends.
            x += reader.u8();
            y += reader.u8();
            if (reader.failed())
                return truncated();
        } else { // `code` literal pixels, padded to a 16-bit boundary
            // At 4 bits, 5 literal pixels take 3 bytes, and a fourth is read as padding.
            const std::size_t bytes = rle4 ? (code + 1) / 2 : code;
            ByteView literal = reader.bytes(bytes + (bytes & 1));
            if (reader.failed())
                return truncated();
            for (int i = 0; i < code && x < header.width; ++i, ++x) {
                const int index =
                    rle4 ? (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i];
                putPixel(picture, x, row, pixels.palette[index]);
            }
        }
    }
    return {};
}

// What the headers and the colour table say: everything needed to turn stored rows into pixels.
struct Layout {
    Header header;
    Pixels pixels;
    MonoPalette monoKind = MonoPalette::No;
};

// `data` begins at the info header and holds at least the headers and the colour table;
// `dataSize` is the length of the whole bitmap from there.
Result<Layout> readLayout(ByteView data, std::size_t dataSize, std::size_t pixelOffset,
                          DibKind kind, const DecodeOptions& options) {
    ByteReader reader(data);
    auto read = readHeader(reader, kind);
    if (!read)
        return read.error();
    Layout layout;
    Header& header = layout.header;
    header = *read;
    // An icon's header counts the rows of colours and mask together: 64 for a 32 by 32 icon.
    // Halved before the size check, so that the limits apply to the real picture.
    if (kind == DibKind::Icon)
        header.height /= 2;
    if (Status size = checkPictureSize(header.width, header.height, options); !size)
        return size.error();
    if (Status compression = checkCompression(header, kind); !compression)
        return compression.error();
    const int bpp = header.bitsPerPixel;

    Pixels& pixels = layout.pixels;
    pixels.data = data;
    if (bpp == 16 || bpp == 32) {
        // The defaults are 5 bits a channel at depth 16 and 8 at depth 32. The top byte of a
        // 32-bit pixel counts as alpha in an icon but is ignored in a file.
        if (!header.masksGiven) {
            if (bpp == 16)
                header.masks = {0x7C00, 0x03E0, 0x001F, 0};
            else
                header.masks = {0xFF0000, 0xFF00, 0xFF, kind == DibKind::Icon ? 0xFF000000u : 0};
        }
        for (int i = 0; i < 4; ++i) {
            const auto channel = channelFor(header.masks[i]);
            if (!channel || (bpp == 16 && header.masks[i] > 0xFFFF))
                return damaged(kind);
            pixels.channels[i] = *channel;
        }
    }

    // The colour table; a pixel offset that cuts it short wins over the colour count.
    const std::size_t tableStart = reader.position();
    const std::size_t entrySize = header.size == CoreHeaderSize ? 3 : 4;
    std::size_t entries = 0;
    if (bpp <= 8) {
        const std::size_t maxEntries = std::size_t{1} << bpp;
        entries = header.coloursUsed == 0 ? maxEntries
                                          : std::min<std::size_t>(header.coloursUsed, maxEntries);
    } else if (header.coloursUsed <= 256) {
        // Deeper pixels do not use the table, but it has to be stepped over to find the pixels
        // when no offset is given.
        entries = header.coloursUsed;
    }
    if (pixelOffset != 0) {
        if (pixelOffset < tableStart)
            return damaged(kind);
        // With a 40-byte header and pixels at 104 there is room for (104 - 40) / 4 = 16 entries,
        // even if 256 are claimed.
        entries = std::min(entries, (pixelOffset - tableStart) / entrySize);
    }
    if (bpp <= 8 && entries == 0)
        return damaged(kind);
    ByteView table = reader.bytes(entries * entrySize);
    if (reader.failed())
        return truncated();
    if (bpp <= 8)
        for (std::size_t i = 0; i < entries; ++i)
            pixels.palette[i] =
                Rgb{table[i * entrySize + 2], table[i * entrySize + 1], table[i * entrySize]};
    pixels.start = pixelOffset != 0 ? pixelOffset : reader.position();
    // Keeps the later subtraction of `start` from the data size in `decodeDib` from wrapping
    // round.
    if (pixels.start > dataSize)
        return truncated();

    // With a single entry the second colour is not given, so such a bitmap is decoded as colour.
    layout.monoKind = bpp == 1 && entries >= 2 ? monoPalette(pixels.palette[0], pixels.palette[1])
                                               : MonoPalette::No;
    return layout;
}

} // namespace

Result<Picture> decodeDib(ByteView data, std::size_t pixelOffset, DibKind kind,
                          const DecodeOptions& options, FilePieces* file) {
    // From a file, `data` is its beginning, from the info header on.
    constexpr std::uint64_t FileBase = 14;
    // Needs a file of at least 14 bytes, which `decodeBmpFromPieces` ensures by reading the file
    // header first.
    const std::size_t dataSize =
        file ? static_cast<std::size_t>(file->size() - FileBase) : data.size();
    auto read = readLayout(data, dataSize, pixelOffset, kind, options);
    if (!read)
        return read.error();
    Header& header = read->header;
    Pixels& pixels = read->pixels;
    const int bpp = header.bitsPerPixel;
    const MonoPalette monoKind = read->monoKind;
    const bool mono = monoKind != MonoPalette::No;
    const auto makePicture = [&] {
        Picture picture(static_cast<int>(header.width), static_cast<int>(header.height),
                        mono ? PixelFormat::Mono1 : PixelFormat::Rgb24);
        setDpiFromPixelsPerMetre(picture, header.perMetreX, header.perMetreY);
        return picture;
    };

    if (header.compression == BiRle8 || header.compression == BiRle4) {
        if (file) {
            // Run-length codes are read as one stream: the whole file it is.
            Bytes whole(dataSize);
            if (file->readAt(whole.data(), whole.size(), FileBase) != whole.size())
                return truncated();
            // `whole` holds everything, so `file` is null this time and the recursion ends there.
            // The picture is returned whole even if `options.rows` is set.
            return decodeDib(whole, pixelOffset, kind, options, nullptr);
        }
        Picture picture = makePicture();
        if (Status rle = decodeRle(header, pixels, picture); !rle)
            return rle.error();
        return picture;
    }

    const std::size_t needed = storedBytes(header.width, bpp, header.height, pixels.rowBytes);
    if (dataSize - pixels.start < needed)
        return truncated();
    // Two rows of 3 pixels at 24 bits need 12 + 9 = 21 bytes, so the last row has 9.
    StoredRows rows{pixels,
                    header.height,
                    needed - pixels.rowBytes * static_cast<std::size_t>(header.height - 1),
                    file,
                    FileBase,
                    {}};

    // An icon's mask follows its colours; 1 marks a transparent pixel.
    const std::uint8_t* mask = nullptr;
    std::size_t maskRowBytes = 0;
    if (kind == DibKind::Icon) {
        const std::size_t maskStart =
            pixels.start + pixels.rowBytes * static_cast<std::size_t>(header.height);
        const std::size_t maskNeeded = storedBytes(header.width, 1, header.height, maskRowBytes);
        // A bitmap that ends with its colours is taken without a mask; one that ends partway
        // through the mask is refused.
        if (maskStart < data.size()) {
            if (data.size() - maskStart < maskNeeded)
                return truncated();
            mask = data.data() + maskStart;
        }
    }
    // An alpha channel that is zero in every pixel is taken as unused, and the colours stand as
    // they are. This has to be settled before `decodeRow` runs.
    if ((bpp == 16 || bpp == 32) && pixels.channels[3].bits > 0)
        pixels.useAlpha = anyAlpha(header, pixels, rows);
    // Alpha that is in use replaces the mask.
    if (pixels.useAlpha)
        mask = nullptr;

    const bool invert = monoKind == MonoPalette::OneIsBlack;
    const int width = static_cast<int>(header.width);
    const auto decodeRow = [&](std::int64_t y, std::uint8_t* out) {
        const std::uint8_t* row = rows.row(y);
        if (!row)
            return false;
        const std::uint8_t* maskRow =
            mask ? mask + static_cast<std::size_t>(y) * maskRowBytes : nullptr;
        if (mono) {
            copyMonoRow(row, out, width, invert);
            // A set bit is white, so OR-ing in the mask turns transparent pixels white, eight at a
            // time.
            if (maskRow)
                for (int i = 0; i < (width + 7) / 8; ++i)
                    out[i] |= maskRow[i];
            return true;
        }
        decodeRgbRow(header, pixels, row, out);
        if (maskRow)
            for (int x = 0; x < width; ++x)
                if ((maskRow[x >> 3] >> (7 - (x & 7))) & 1)
                    out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = 255;
        return true;
    };

    if (options.rows && kind == DibKind::File) {
        // The stored rows are all at hand, so they can be given top first whichever way they lie.
        Picture resolution;
        setDpiFromPixelsPerMetre(resolution, header.perMetreX, header.perMetreY);
        const PixelFormat format = mono ? PixelFormat::Mono1 : PixelFormat::Rgb24;
        // If the receiver declines, the picture is built in memory below instead.
        if (options.rows->start(PictureShape{width, static_cast<int>(header.height), format,
                                             resolution.dpiX(), resolution.dpiY()})) {
            std::vector<std::uint8_t> line(mono ? (static_cast<std::size_t>(width) + 7) / 8
                                                : static_cast<std::size_t>(width) * 3);
            for (std::int64_t y = 0; y < header.height; ++y) {
                // Finds the stored row for picture row `y`. A read that fails here returns an
                // error after earlier rows have already been handed over.
                if (!decodeRow(header.topDown ? y : header.height - 1 - y, line.data()))
                    return truncated();
                options.rows->row(line.data());
            }
            return Picture();
        }
    }
    Picture picture = makePicture();
    // Goes through the rows in stored order and decodes each straight into its place in the
    // picture.
    for (std::int64_t y = 0; y < header.height; ++y)
        if (!decodeRow(y, picture.row(outputRow(header, y))))
            return truncated();
    return picture;
}

// `head` runs from the info header up to the first stored row, where `read` must stand. False is
// returned before any row is read or given; an error can still follow rows already given.
Result<bool> decodeDibInStoredOrder(ByteView head,
                                    const std::function<bool(std::uint8_t*, std::size_t)>& read,
                                    const DecodeOptions& options, PlacedRowReceiver& rows) {
    // `head` ends where the pixels begin, so its length serves as data size and pixel offset
    // alike.
    auto layout = readLayout(head, head.size(), head.size(), DibKind::File, options);
    if (!layout)
        return layout.error();
    const Header& header = layout->header;
    const Pixels& pixels = layout->pixels;
    const int bpp = header.bitsPerPixel;
    // Run-length codes skip about, and whether the alpha channel counts is known only once every
    // pixel has been seen.
    if (header.compression == BiRle8 || header.compression == BiRle4 ||
        ((bpp == 16 || bpp == 32) && pixels.channels[3].bits > 0))
        return false;
    const bool mono = layout->monoKind != MonoPalette::No;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    Picture resolution;
    setDpiFromPixelsPerMetre(resolution, header.perMetreX, header.perMetreY);
    if (!rows.start(PictureShape{width, height, mono ? PixelFormat::Mono1 : PixelFormat::Rgb24,
                                 resolution.dpiX(), resolution.dpiY()}))
        return false;
    std::size_t rowBytes = 0;
    const std::size_t needed = storedBytes(header.width, bpp, header.height, rowBytes);
    const std::size_t lastRowBytes = needed - rowBytes * static_cast<std::size_t>(height - 1);
    std::vector<std::uint8_t> stored(rowBytes);
    std::vector<std::uint8_t> line(mono ? (static_cast<std::size_t>(width) + 7) / 8
                                        : static_cast<std::size_t>(width) * 3);
    const bool invert = layout->monoKind == MonoPalette::OneIsBlack;
    for (int y = 0; y < height; ++y) {
        if (!read(stored.data(), y == height - 1 ? lastRowBytes : rowBytes))
            return truncated();
        if (mono)
            copyMonoRow(stored.data(), line.data(), width, invert);
        else
            decodeRgbRow(header, pixels, stored.data(), line.data());
        // The receiver is told the picture row, as a bottom-up bitmap arrives from its last row to
        // its first.
        rows.row(outputRow(header, y), 0, width, line.data());
    }
    return true;
}

} // namespace parvello::codecs
