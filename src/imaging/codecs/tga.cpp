// Truevision TGA: colour-mapped, true-colour and grey pictures, plain or run-length coded.
// The format has no signature, so recognising it by content takes a header whose every field
// is plausible. We write 24-bit run-length coded pictures, bottom row first, as most readers
// expect, with the version 2 footer.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/byte_writer.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace parvello::codecs {

namespace {

// A packet's low seven bits hold its pixel count less one, so 127 stands for 128.
constexpr std::size_t MaxPacketPixels = 128;
constexpr char FooterSignature[] = "TRUEVISION-XFILE."; // followed by its terminating zero

// In each run-length type, 8 is added to the plain type's number. baseType() and rle() rely on
// this: 10 gives base type 2 with the run-length bit set.
enum ImageType : std::uint8_t {
    Mapped = 1,
    TrueColour = 2,
    Grey = 3,
    RleMapped = 9,
    RleTrueColour = 10,
    RleGrey = 11,
};

// The descriptor packs several fields: the low four bits count alpha bits, 0x10 stores columns
// from the right, 0x20 stores the top row first. Both sniffTga and decodeTga reject a header with
// either of the top two bits set.
struct Header {
    std::uint8_t idLength = 0;
    std::uint8_t mapType = 0;
    std::uint8_t imageType = 0;
    // Index that the first stored map entry answers to; pixelAt subtracts it from each pixel's
    // index.
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0;

    int baseType() const { return imageType & 7; }
    bool rle() const { return imageType & 8; }
    int alphaBits() const { return descriptor & 15; }
    bool topFirst() const { return descriptor & 0x20; }
    bool rightFirst() const { return descriptor & 0x10; }
    // Rounds up to whole bytes, so a 15-bit pixel takes (15 + 7) / 8 = 2 bytes, the same as a
    // 16-bit one.
    std::size_t pixelBytes() const { return (depth + 7) / 8; }
};

// Reads the fields in file order, 18 bytes in all, and checks nothing itself. Callers must test
// reader.failed() before they trust any field.
Header readHeader(ByteReader& reader) {
    Header h;
    h.idLength = reader.u8();
    h.mapType = reader.u8();
    h.imageType = reader.u8();
    h.mapFirst = reader.le16();
    h.mapLength = reader.le16();
    h.mapBits = reader.u8();
    reader.skip(4); // origin on screen
    h.width = reader.le16();
    h.height = reader.le16();
    h.depth = reader.u8();
    h.descriptor = reader.u8();
    return h;
}

// Needed besides validLayout, which looks only at the low three bits: a type of 17 would pass
// there as 17 & 7 = 1, a mapped picture.
bool knownType(int type) {
    return type == Mapped || type == TrueColour || type == Grey || type == RleMapped ||
           type == RleTrueColour || type == RleGrey;
}

bool validMapBits(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The combinations of type, depth and colour map that we read.
bool validLayout(const Header& h) {
    // Switching on the base type gives plain and run-length pictures the same rules.
    switch (h.baseType()) {
    case Mapped:
        return h.mapType == 1 && (h.depth == 8 || h.depth == 16) && validMapBits(h.mapBits);
    case TrueColour:
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    case Grey:
        return h.depth == 8 || h.depth == 16;
    default:
        return false;
    }
}

// Stricter than decodeTga, since a wrong yes here would claim some other format's file. It also
// wants a non-zero size, at most 8 alpha bits and consistent colour map fields.
bool sniffTga(ByteView head) {
    ByteReader reader(head);
    const Header h = readHeader(reader);
    if (reader.failed() || h.mapType > 1 || !knownType(h.imageType))
        return false;
    if (!validLayout(h) || h.width == 0 || h.height == 0)
        return false;
    if ((h.descriptor & 0xC0) != 0 || h.alphaBits() > 8)
        return false;
    // Without a map its first index and length must be zero, but an entry size that would be valid
    // is let through.
    if (h.mapType == 0)
        return h.mapFirst == 0 && h.mapLength == 0 && (h.mapBits == 0 || validMapBits(h.mapBits));
    // A true-colour or grey picture may carry a map too, and validLayout checks the entry size
    // only for mapped ones.
    return h.mapLength > 0 && validMapBits(h.mapBits);
}

// Five bits each for red, green and blue from the top down; bit 15 is ignored. 0x7C00 gives red
// 31, green 0 and blue 0 before scaling.
Rgb colourOf15(std::uint16_t v) {
    return Rgb{scaleToByte((v >> 10) & 31, 5), scaleToByte((v >> 5) & 31, 5),
               scaleToByte(v & 31, 5)};
}

// Reads the colour map's entries as colours.
std::vector<Rgb> readMap(ByteView map, const Header& h) {
    // The caller must have checked mapBits and made sure that `map` holds mapLength whole entries,
    // as nothing is checked here. Entries of 24 and 32 bits are stored blue first, and the fourth
    // byte of the latter is dropped.
    std::vector<Rgb> colours(h.mapLength);
    const std::size_t bytes = (h.mapBits + 7) / 8;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint8_t* p = map.data() + i * bytes;
        colours[i] = bytes == 2 ? colourOf15(static_cast<std::uint16_t>(p[0] | p[1] << 8))
                                : Rgb{p[2], p[1], p[0]};
    }
    return colours;
}

// Expands run-length packets into `out`; packets may run across rows.
Status expandRle(ByteReader& reader, std::size_t pixelBytes, std::vector<std::uint8_t>& out) {
    // Counts bytes, not pixels. It grows by whole pixels and the size of `out` must be a multiple
    // of pixelBytes, so each pass has room for at least one pixel and the loop ends.
    std::size_t filled = 0;
    while (filled < out.size()) {
        const std::uint8_t packet = reader.u8();
        // Cut to the room left, so a last packet that runs past the picture cannot write beyond
        // `out`.
        const std::size_t count =
            std::min<std::size_t>((packet & 0x7F) + 1, (out.size() - filled) / pixelBytes);
        if (packet & 0x80) {
            ByteView pixel = reader.bytes(pixelBytes);
            if (reader.failed())
                break;
            for (std::size_t i = 0; i < count; ++i, filled += pixelBytes)
                std::memcpy(out.data() + filled, pixel.data(), pixelBytes);
        } else {
            // Takes the packet's full stated length even when `count` was cut. The check below
            // also catches a failed read of the packet byte.
            ByteView pixels = reader.bytes(((packet & 0x7F) + 1) * pixelBytes);
            if (reader.failed())
                break;
            std::memcpy(out.data() + filled, pixels.data(), count * pixelBytes);
            filled += count * pixelBytes;
        }
    }
    if (reader.failed())
        return Error{"the file is truncated"};
    return {};
}

struct Pixel {
    Rgb colour;
    std::uint8_t alpha;
};

Pixel pixelAt(const std::uint8_t* p, const Header& h, const std::vector<Rgb>& map) {
    switch (h.baseType()) {
    case Mapped: {
        const unsigned index = h.depth == 8 ? p[0] : static_cast<unsigned>(p[0] | p[1] << 8);
        // With mapFirst 16, index 3 becomes a huge unsigned number, fails the size test below and
        // is drawn black.
        const unsigned entry = index - h.mapFirst; // indices before the map wrap and miss it
        return {entry < map.size() ? map[entry] : Black, 255};
    }
    case Grey:
        return {Rgb{p[0], p[0], p[0]}, h.depth == 16 ? p[1] : std::uint8_t{255}};
    default:
        if (h.depth <= 16)
            return {colourOf15(static_cast<std::uint16_t>(p[0] | p[1] << 8)), 255};
        return {Rgb{p[2], p[1], p[0]}, h.depth == 32 ? p[3] : std::uint8_t{255}};
    }
}

Result<Picture> decodeTga(ByteView data, const DecodeOptions& options) {
    ByteReader reader(data);
    const Header h = readHeader(reader);
    if (reader.failed())
        return Error{"the file is truncated"};
    if (h.mapType > 1 || (h.descriptor & 0xC0) != 0)
        return Error{"the TGA header is damaged"};
    if (!knownType(h.imageType) || !validLayout(h))
        return Error{"this kind of TGA picture is not supported"};
    if (Status size = checkPictureSize(h.width, h.height, options); !size)
        return size.error();
    reader.skip(h.idLength);
    std::vector<Rgb> map;
    if (h.mapType == 1) {
        if (!validMapBits(h.mapBits))
            return Error{"the TGA header is damaged"};
        // Read even when the picture is not mapped, because the pixels come after the map; only a
        // mapped picture converts the entries.
        ByteView entries =
            reader.bytes(static_cast<std::size_t>(h.mapLength) * ((h.mapBits + 7) / 8));
        if (reader.failed())
            return Error{"the file is truncated"};
        if (h.baseType() == Mapped)
            map = readMap(entries, h);
    }

    const std::size_t pixelBytes = h.pixelBytes();
    const std::size_t pixels = std::size_t{h.width} * h.height;
    std::vector<std::uint8_t> expanded;
    const std::uint8_t* stored = nullptr;
    // Checked before the buffer is allocated, so a tiny file cannot claim a huge picture. For 300
    // pixels of 3 bytes, at least (300 + 127) / 128 = 3 packets of 4 bytes must remain.
    if (h.rle()) {
        // Each packet of at most 128 pixels takes at least one byte more than a pixel.
        if (reader.remaining() / (pixelBytes + 1) <
            (pixels + MaxPacketPixels - 1) / MaxPacketPixels)
            return Error{"the file is truncated"};
        expanded.resize(pixels * pixelBytes);
        if (Status rle = expandRle(reader, pixelBytes, expanded); !rle)
            return rle.error();
        stored = expanded.data();
    } else {
        // Plain pixels are used in place, without a copy.
        ByteView all = reader.bytes(pixels * pixelBytes);
        if (reader.failed())
            return Error{"the file is truncated"};
        stored = all.data();
    }

    // Alpha counts only where the header announces it and some pixel is not fully clear:
    // many writers leave the alpha of opaque pictures at zero.
    bool useAlpha = false;
    // The alpha is the last byte of the pixel in both layouts. The scan stops at the first value
    // that is not zero.
    if (h.alphaBits() > 0 && (h.depth == 32 || (h.baseType() == Grey && h.depth == 16)))
        for (std::size_t i = 0; i < pixels && !useAlpha; ++i)
            useAlpha = stored[i * pixelBytes + pixelBytes - 1] != 0;

    Picture picture(h.width, h.height);
    for (int row = 0; row < h.height; ++row) {
        // Rows are read in stored order and placed by the descriptor: in a picture 10 rows high
        // stored bottom first, stored row 0 lands on y = 9.
        const int y = h.topFirst() ? row : h.height - 1 - row;
        const std::uint8_t* in = stored + static_cast<std::size_t>(row) * h.width * pixelBytes;
        for (int column = 0; column < h.width; ++column, in += pixelBytes) {
            const int x = h.rightFirst() ? h.width - 1 - column : column;
            Pixel p = pixelAt(in, h, map);
            if (useAlpha)
                p.colour = Rgb{overWhite(p.colour.r, p.alpha), overWhite(p.colour.g, p.alpha),
                               overWhite(p.colour.b, p.alpha)};
            std::uint8_t* out = picture.row(y) + static_cast<std::size_t>(x) * 3;
            out[0] = p.colour.r;
            out[1] = p.colour.g;
            out[2] = p.colour.b;
        }
    }
    return picture;
}

// Runs of two or more equal pixels become run packets; the rest go out as literal packets.
void encodeRow(const std::uint8_t* row, int width, Bytes& out) {
    // Compares pixels by index, so `row` must hold three bytes for each.
    const auto same = [&](int a, int b) { return std::memcmp(row + a * 3, row + b * 3, 3) == 0; };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < static_cast<int>(MaxPacketPixels) && same(x, x + run))
            ++run;
        if (run >= 2) {
            putU8(out, 0x80 | (run - 1));
            putBytes(out, ByteView(row + x * 3, 3));
            x += run;
            continue;
        }
        // The literal stops before a pair of equal pixels, leaving them to the next run. A B C C
        // gives a literal of two (byte 1), then a run of two (byte 0x81). The row's last pixel has
        // no neighbour to compare and joins the literal.
        int literal = 1;
        while (x + literal < width && literal < static_cast<int>(MaxPacketPixels) &&
               !(x + literal + 1 < width && same(x + literal, x + literal + 1)))
            ++literal;
        putU8(out, literal - 1);
        putBytes(out, ByteView(row + x * 3, static_cast<std::size_t>(literal) * 3));
        x += literal;
    }
}

Result<Bytes> encodeTga(const Picture& source, const EncodeOptions&) {
    // Width and height are 16-bit fields in the header.
    if (source.width() > 0xFFFF || source.height() > 0xFFFF)
        return Error{"the picture is too large for a TGA file"};
    Picture expanded;
    if (source.isMono())
        expanded = source.toRgb24();
    // A reference, so a picture that is already 24-bit is not copied.
    const Picture& picture = source.isMono() ? expanded : source;
    Bytes out;
    putU8(out, 0); // no identification field
    putU8(out, 0); // no colour map
    putU8(out, RleTrueColour);
    for (int i = 0; i < 5; ++i) // colour map fields
        putU8(out, 0);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, static_cast<unsigned>(picture.width()));
    putLe16(out, static_cast<unsigned>(picture.height()));
    putU8(out, 24);
    putU8(out, 0); // bottom row first, no alpha

    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(picture.width()) * 3);
    // Goes from the last row up to match the zero descriptor above. Each row is encoded on its
    // own, so no packet crosses into the next.
    for (int y = picture.height() - 1; y >= 0; --y) {
        const std::uint8_t* in = picture.row(y);
        for (std::size_t i = 0; i < bgr.size(); i += 3) {
            bgr[i] = in[i + 2];
            bgr[i + 1] = in[i + 1];
            bgr[i + 2] = in[i];
        }
        encodeRow(bgr.data(), picture.width(), out);
    }
    putLe32(out, 0); // no extension area
    putLe32(out, 0); // no developer area
    // sizeof counts the terminating zero, which belongs to the signature: 17 characters and the
    // zero make 18 bytes.
    putBytes(out, ByteView(reinterpret_cast<const std::uint8_t*>(FooterSignature),
                           sizeof FooterSignature));
    return out;
}

} // namespace

const Codec tgaCodec{ImageFormat::Tga, "TGA", sniffTga, decodeTga, encodeTga};

} // namespace parvello::codecs
