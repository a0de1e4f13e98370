// Windows and OS/2 bitmap files. Written as 24 bits (colour) or 1 bit (black and white) with
// the plain 40-byte info header, the form every BMP reader understands.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/byte_writer.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/dib.h"
#include "imaging/codecs/resolution.h"

#include <algorithm>
#include <cstring>

namespace parvello::codecs {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;

// Once the head reaches 18 bytes, the size field behind the two letters must also be one that
// `readHeader` accepts, since a text can begin with BM too. A shorter head passes on the letters
// alone.
bool sniffBmp(ByteView head) {
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        return false;
    if (head.size() < FileHeaderSize + 4)
        return true;
    ByteReader reader(head, FileHeaderSize);
    return knownDibHeaderSize(reader.le32());
}

Result<Picture> decodeBmp(ByteView data, const DecodeOptions& options) {
    ByteReader reader(data);
    // Missing bytes read as zero, so empty data is reported here as not being a BMP file rather
    // than as truncated.
    if (reader.u8() != 'B' || reader.u8() != 'M')
        return Error{"the file is not a BMP file"};
    reader.skip(8); // file size and reserved words, often wrong
    const std::uint32_t pixelOffset = reader.le32();
    if (reader.failed())
        return Error{"the file is truncated"};
    // An offset inside the file header is unusable; the pixels then follow the colour table.
    const std::size_t offset = pixelOffset > FileHeaderSize ? pixelOffset - FileHeaderSize : 0;
    // The file counts the offset from its own start, `decodeDib` from the info header: 54 becomes
    // 40. Zero makes it place the pixels straight after the colour table. The `failed` check above
    // guarantees the 14 bytes that `subspan` drops.
    return decodeDib(data.subspan(FileHeaderSize), offset, DibKind::File, options);
}

// The headers and colour table lie within the first kilobytes; the pixels are read a row at a time.
Result<Picture> decodeBmpFromPieces(FilePieces& file, const DecodeOptions& options) {
    constexpr std::size_t HeadSize = 64 * 1024;
    Bytes head(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), HeadSize)));
    if (file.readAt(head.data(), head.size(), 0) != head.size())
        return Error{"the file is truncated"};
    ByteReader reader(head);
    if (reader.u8() != 'B' || reader.u8() != 'M')
        return Error{"the file is not a BMP file"};
    reader.skip(8);
    const std::uint32_t pixelOffset = reader.le32();
    if (reader.failed())
        return Error{"the file is truncated"};
    const std::size_t offset = pixelOffset > FileHeaderSize ? pixelOffset - FileHeaderSize : 0;
    // Passing `file` makes `decodeDib` fetch the rows by their place in the file; `head` then
    // serves for the headers and the colour table.
    return decodeDib(ByteView(head).subspan(FileHeaderSize), offset, DibKind::File, options, &file);
}

Result<Bytes> encodeBmp(const Picture& picture, const EncodeOptions&) {
    const bool mono = picture.isMono();
    const int bpp = mono ? 1 : 24;
    const std::size_t width = static_cast<std::size_t>(picture.width());
    // Rows are padded to whole 32-bit words: 3 colour pixels are 72 bits, which gives 3 words or
    // 12 bytes, 9 of them pixels.
    const std::size_t rowBytes = (width * bpp + 31) / 32 * 4;
    const std::size_t paletteBytes = mono ? 8 : 0;
    const std::size_t pixelOffset = FileHeaderSize + InfoHeaderSize + paletteBytes;
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(picture.height());
    // The file size and pixel offset are 32-bit fields, and the casts below rely on this limit.
    if (pixelOffset + imageBytes > 0xFFFFFFFFu)
        return Error{"the picture is too large for a BMP file"};

    Bytes out;
    out.reserve(pixelOffset + imageBytes);
    putU8(out, 'B');
    putU8(out, 'M');
    putLe32(out, static_cast<std::uint32_t>(pixelOffset + imageBytes));
    putLe32(out, 0);
    putLe32(out, static_cast<std::uint32_t>(pixelOffset));
    putLe32(out, InfoHeaderSize);
    putLe32(out, static_cast<std::uint32_t>(picture.width()));
    putLe32(out, static_cast<std::uint32_t>(picture.height())); // positive: bottom row first
    putLe16(out, 1);
    putLe16(out, bpp);
    putLe32(out, 0); // uncompressed
    putLe32(out, static_cast<std::uint32_t>(imageBytes));
    putLe32(out, pixelsPerMetre(picture.dpiX()));
    putLe32(out, pixelsPerMetre(picture.dpiY()));
    putLe32(out, mono ? 2 : 0);
    putLe32(out, 0);
    if (mono) {
        // Index 0 is black and 1 is white, as in the bits of a mono row, so rows are copied
        // without inversion.
        putLe32(out, 0x00000000);
        putLe32(out, 0x00FFFFFF);
    }

    const std::size_t start = out.size();
    // Zero filling supplies the padding at the end of the rows, which the loop does not write.
    out.resize(start + imageBytes, 0);
    for (int y = 0; y < picture.height(); ++y) {
        // With 3 rows, picture row 0 goes to place 2, the last in the file.
        std::uint8_t* target =
            out.data() + start + static_cast<std::size_t>(picture.height() - 1 - y) * rowBytes;
        const std::uint8_t* source = picture.row(y);
        if (mono) {
            const std::size_t bytes = (width + 7) / 8;
            std::memcpy(target, source, bytes);
            // Clears the bits past the right edge: at width 10 the second byte holds 2 pixels and
            // is masked with 0xC0.
            if (width % 8)
                target[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
            continue;
        }
        for (std::size_t x = 0; x < width; ++x, source += 3, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    return out;
}

} // namespace

const Codec bmpCodec{ImageFormat::Bmp, "BMP", sniffBmp, decodeBmp, encodeBmp};

Result<Picture> decodeBmpPieces(FilePieces& file, const DecodeOptions& options) {
    return decodeBmpFromPieces(file, options);
}

} // namespace parvello::codecs

namespace parvello {

// Reads strictly forwards through `read`. False means that this route does not suit the file and
// that no row has been given; bytes have been consumed by then, so another decoder has to start
// again from the beginning of the data.
Result<bool> decodeBmpInStoredOrder(const std::function<bool(std::uint8_t*, std::size_t)>& read,
                                    const DecodeOptions& options, PlacedRowReceiver& rows) {
    std::uint8_t fileHeader[codecs::FileHeaderSize];
    if (!read(fileHeader, sizeof fileHeader))
        return Error{"the file is truncated"};
    codecs::ByteReader reader(ByteView(fileHeader, sizeof fileHeader));
    if (reader.u8() != 'B' || reader.u8() != 'M')
        return Error{"the file is not a BMP file"};
    reader.skip(8);
    const std::uint32_t pixelOffset = reader.le32();
    // The headers and the colour table take a few kilobytes at most.
    constexpr std::size_t MaxHeadSize = 64 * 1024;
    // Without a usable offset the end of the colour table is not known in advance; the upper limit
    // keeps a bad offset from causing a huge allocation.
    if (pixelOffset <= codecs::FileHeaderSize || pixelOffset - codecs::FileHeaderSize > MaxHeadSize)
        return false;
    Bytes head(pixelOffset - codecs::FileHeaderSize);
    if (!read(head.data(), head.size()))
        return Error{"the file is truncated"};
    // The source now stands at the first stored row, as `decodeDibInStoredOrder` requires.
    return codecs::decodeDibInStoredOrder(head, read, options, rows);
}

} // namespace parvello
