// ZSoft PCX: black and white, 2 to 16 colours in bit planes or packed pixels, 256 colours with
// the table at the end of the file, and 24-bit colour in three planes. We write 24-bit colour
// in three run-length coded planes, which keeps every picture exactly, and black and white in
// one bit plane.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/byte_writer.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/pixels.h"
#include "imaging/codecs/resolution.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace parvello::codecs {

namespace {

constexpr std::size_t HeaderSize = 128;
constexpr std::uint8_t Manufacturer = 0x0A;
constexpr std::uint8_t PaletteMarker = 0x0C;
// One marker byte, then 256 colours of three bytes each.
constexpr std::size_t EndPaletteSize = 1 + 256 * 3;
// The length of a run has only the low six bits of its byte, so 63 is the most it can hold.
constexpr int MaxRun = 63;

// The colours of EGA adapters, for 16-colour files whose header leaves its table empty.
constexpr std::array<Rgb, 16> EgaColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// Header fields as readHeader finds them, not yet checked; decodePcx must validate them before
// using them as sizes or offsets. bytesPerLine counts one plane only, so a full line takes planes
// times as many bytes.
struct Header {
    std::uint8_t version = 0;
    std::uint8_t encoding = 0;
    std::uint8_t bits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t dpiX = 0;
    std::uint16_t dpiY = 0;
    std::array<Rgb, 16> colours{};
    std::uint8_t planes = 0;
    std::uint16_t bytesPerLine = 0;
    std::uint16_t paletteInfo = 0;
};

bool knownVersion(int version) {
    return version == 0 || (version >= 2 && version <= 5);
}

// Judges by the version, encoding, depth and plane bytes together, since a single leading byte is
// weak evidence. The plane count sits at offset 65; when the head is shorter than 66 bytes that
// test is left out and the rest decides.
bool sniffPcx(ByteView head) {
    if (head.size() < 4 || head[0] != Manufacturer || !knownVersion(head[1]) || head[2] > 1)
        return false;
    const int bits = head[3];
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return false;
    return head.size() < 66 || (head[65] >= 1 && head[65] <= 4);
}

// Reads the fields strictly in file order, so no read may be moved or dropped, not even the ones
// whose value is ignored. The caller makes sure that HeaderSize bytes are there.
Header readHeader(ByteReader& reader) {
    Header h;
    reader.u8();
    h.version = reader.u8();
    h.encoding = reader.u8();
    h.bits = reader.u8();
    const std::int64_t xMin = reader.le16(), yMin = reader.le16();
    const std::int64_t xMax = reader.le16(), yMax = reader.le16();
    // The corners are inclusive, so 0 to 639 is 640 wide. In 64 bits a maximum below the minimum
    // gives zero or less, which decodePcx rejects, instead of wrapping round.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    h.dpiX = reader.le16();
    h.dpiY = reader.le16();
    for (Rgb& c : h.colours)
        c = Rgb{reader.u8(), reader.u8(), reader.u8()};
    reader.u8(); // reserved
    h.planes = reader.u8();
    h.bytesPerLine = reader.le16();
    h.paletteInfo = reader.le16();
    // The fields read so far end at byte 70; the pixels start at 128.
    reader.seek(HeaderSize);
    return h;
}

enum class Layout { Planar, Packed, Indexed8, Colour };

// Chooses how pixels are unpacked from bits per sample and plane count. Four bits in one plane are
// Packed and one bit in four planes is Planar, though both give 16 colours. Combinations outside
// these, such as 8 bits in two planes, give nothing.
std::optional<Layout> layoutOf(const Header& h) {
    if (h.bits == 1 && h.planes >= 1 && h.planes <= 4)
        return Layout::Planar;
    if ((h.bits == 2 || h.bits == 4) && h.planes == 1)
        return Layout::Packed;
    if (h.bits == 8 && h.planes == 1)
        return Layout::Indexed8;
    if (h.bits == 8 && (h.planes == 3 || h.planes == 4))
        return Layout::Colour;
    return std::nullopt;
}

// Decodes runs (a byte 0xC0 + n repeats the next byte n times) until `out` is full; runs
// may cross lines, as some writers let them.
Status expand(ByteReader& reader, bool coded, std::vector<std::uint8_t>& out) {
    if (!coded) {
        ByteView raw = reader.bytes(out.size());
        if (reader.failed())
            return Error{"the file is truncated"};
        std::copy(raw.begin(), raw.end(), out.begin());
        return {};
    }
    std::size_t filled = 0;
    while (filled < out.size()) {
        std::uint8_t value = reader.u8();
        std::size_t count = 1;
        if ((value & 0xC0) == 0xC0) {
            // The count may be 0: the pair is then consumed and writes nothing. The loop still
            // ends, because the input runs out and the reader fails.
            count = value & 0x3F;
            value = reader.u8();
        }
        // One test covers both reads, and comes before the value is stored.
        if (reader.failed())
            return Error{"the file is truncated"};
        // A last run may reach past the end of the picture; the surplus is dropped so that the
        // fill stays inside the buffer.
        count = std::min(count, out.size() - filled);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(filled), count, value);
        filled += count;
    }
    return {};
}

// The 256-colour table after the pixels; it must begin where the last 769 bytes do.
std::optional<std::array<Rgb, 256>> endPalette(ByteView data, std::size_t pixelsEnd) {
    // The size is tested first so that the subtraction cannot wrap. The second test keeps pixel
    // bytes from being taken for a table.
    if (data.size() < EndPaletteSize || data.size() - EndPaletteSize < pixelsEnd)
        return std::nullopt;
    const std::size_t start = data.size() - EndPaletteSize;
    if (data[start] != PaletteMarker)
        return std::nullopt;
    std::array<Rgb, 256> colours;
    for (std::size_t i = 0; i < 256; ++i)
        colours[i] = Rgb{data[start + 1 + i * 3], data[start + 2 + i * 3], data[start + 3 + i * 3]};
    return colours;
}

Result<Picture> decodePcx(ByteView data, const DecodeOptions& options) {
    if (data.size() < HeaderSize)
        return Error{"the file is truncated"};
    if (data[0] != Manufacturer)
        return Error{"the file is not a PCX file"};
    ByteReader reader(data);
    const Header h = readHeader(reader);
    if (h.encoding > 1 || h.width <= 0 || h.height <= 0)
        return Error{"the PCX header is damaged"};
    const auto layout = layoutOf(h);
    if (!layout)
        return Error{"this kind of PCX picture is not supported"};
    // Each plane's line must hold the whole width: 10 pixels of 1 bit need 2 bytes, so a value of
    // 1 fails. The pixel loop below depends on this to stay within its line.
    if (h.bytesPerLine == 0 || h.bytesPerLine * 8 < h.width * h.bits)
        return Error{"the PCX header is damaged"};
    // Must come before the buffer and the picture are allocated from these sizes.
    if (Status size = checkPictureSize(h.width, h.height, options); !size)
        return size.error();

    const std::size_t lineBytes = std::size_t{h.planes} * h.bytesPerLine;
    const std::size_t total = lineBytes * static_cast<std::size_t>(h.height);
    // A run of two bytes stands for at most 63.
    if (reader.remaining() < (h.encoding ? (total + MaxRun - 1) / MaxRun * 2 : total))
        return Error{"the file is truncated"};
    std::vector<std::uint8_t> lines(total);
    if (Status expanded = expand(reader, h.encoding == 1, lines); !expanded)
        return expanded.error();

    std::array<Rgb, 256> palette{};
    const bool emptyTable =
        std::all_of(h.colours.begin(), h.colours.end(), [](const Rgb& c) { return c == Black; });
    if (*layout == Layout::Indexed8) {
        // The position after expanding is where the pixels end, so this call has to follow expand.
        if (auto colours = endPalette(data, reader.position())) {
            palette = *colours;
        } else if (h.version >= 5 && h.paletteInfo != 2) {
            return Error{"the file is truncated"}; // the colour table at the end is missing
        } else {
            // Without a table the samples are taken as grey levels.
            for (int i = 0; i < 256; ++i)
                palette[i] = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                 static_cast<std::uint8_t>(i)};
        }
    } else if (h.bits * h.planes == 1) {
        palette[1] = White;
        // Two equal colours would make the picture a blank area, so black and white stay in place
        // then.
        if (!(h.colours[0] == h.colours[1]))
            std::copy_n(h.colours.begin(), 2, palette.begin());
    } else {
        std::copy(h.colours.begin(), h.colours.end(), palette.begin());
        if (emptyTable)
            std::copy(EgaColours.begin(), EgaColours.end(), palette.begin());
    }

    // Only pure black with pure white becomes a mono picture; a two-colour file in, say, blue and
    // white is decoded as 24-bit colour.
    const MonoPalette mono =
        h.bits * h.planes == 1 ? monoPalette(palette[0], palette[1]) : MonoPalette::No;
    Picture picture(static_cast<int>(h.width), static_cast<int>(h.height),
                    mono != MonoPalette::No ? PixelFormat::Mono1 : PixelFormat::Rgb24);
    setDpiFromFile(picture, h.dpiX, h.dpiY);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* line = lines.data() + static_cast<std::size_t>(y) * lineBytes;
        if (mono != MonoPalette::No) {
            copyMonoRow(line, picture.row(y), picture.width(), mono == MonoPalette::OneIsBlack);
            continue;
        }
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, out += 3) {
            Rgb c;
            if (*layout == Layout::Colour) {
                // A line holds all its red bytes, then all green, then all blue, each bytesPerLine
                // long. A fourth plane is skipped.
                c = Rgb{line[x], line[h.bytesPerLine + x], line[2 * h.bytesPerLine + x]};
            } else {
                unsigned index = 0;
                if (*layout == Layout::Planar) {
                    // Plane p supplies bit p of the index. Pixel 10 is in byte 1, shifted right by
                    // 5; bits 1, 0, 1 from planes 0 to 2 give colour 5.
                    for (int p = 0; p < h.planes; ++p)
                        index |= ((line[p * h.bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << p;
                } else if (*layout == Layout::Packed) {
                    // Leftmost pixels are in the high bits. With 2 bits, pixel 5 starts at bit 10,
                    // so byte 1 is shifted right by 4 and masked with 3.
                    const int bit = x * h.bits;
                    index = (line[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
                } else {
                    index = line[x];
                }
                c = palette[index];
            }
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    }
    return picture;
}

// Codes one plane of one line; as each call starts afresh, runs do not cross lines. A lone byte
// with both top bits set would be read back as a run, so it is written as a run of one: 0xC5
// becomes 0xC1 0xC5.
void encodeLine(const std::uint8_t* line, std::size_t length, Bytes& out) {
    std::size_t i = 0;
    while (i < length) {
        std::size_t run = 1;
        while (i + run < length && run < MaxRun && line[i + run] == line[i])
            ++run;
        if (run > 1 || (line[i] & 0xC0) == 0xC0)
            putU8(out, 0xC0 | static_cast<unsigned>(run));
        putU8(out, line[i]);
        i += run;
    }
}

Result<Bytes> encodePcx(const Picture& picture, const EncodeOptions&) {
    if (picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        return Error{"the picture is too large for a PCX file"};
    const bool mono = picture.isMono();
    const std::size_t width = static_cast<std::size_t>(picture.width());
    const std::size_t used = mono ? (width + 7) / 8 : width;
    const std::size_t bytesPerLine = used + used % 2; // lines have an even length
    const int planes = mono ? 1 : 3;

    Bytes out;
    putU8(out, Manufacturer);
    putU8(out, 5); // version 3.0 and later
    putU8(out, 1); // run-length coded
    putU8(out, mono ? 1 : 8);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, static_cast<unsigned>(picture.width() - 1));
    putLe16(out, static_cast<unsigned>(picture.height() - 1));
    putLe16(out, static_cast<unsigned>(std::clamp(picture.dpiX(), 0, 0xFFFF)));
    putLe16(out, static_cast<unsigned>(std::clamp(picture.dpiY(), 0, 0xFFFF)));
    for (int i = 0; i < 48; ++i) // colour 0 black, colour 1 white, the rest black
        putU8(out, i >= 3 && i < 6 ? 255 : 0);
    putU8(out, 0);
    putU8(out, planes);
    putLe16(out, static_cast<unsigned>(bytesPerLine));
    putLe16(out, 1); // colour
    // Fills the rest of the header with zeros, so that the pixels start where readHeader seeks to.
    out.resize(HeaderSize, 0);

    // Reused for every line. Only the bytes in use are overwritten, so a padding byte at the end
    // stays zero.
    std::vector<std::uint8_t> plane(bytesPerLine, 0);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        if (mono) {
            // Rows go out without inverting, because colour 1 is written as white and the decoder
            // reads that as OneIsWhite.
            std::copy_n(row, used, plane.begin());
            // Clears the unused low bits of the last byte: with a width of 11, three bits are used
            // and the mask is 0xE0.
            if (width % 8)
                plane[used - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
            encodeLine(plane.data(), bytesPerLine, out);
            continue;
        }
        for (int p = 0; p < planes; ++p) {
            for (std::size_t x = 0; x < width; ++x)
                plane[x] = row[x * 3 + p];
            encodeLine(plane.data(), bytesPerLine, out);
        }
    }
    return out;
}

} // namespace

const Codec pcxCodec{ImageFormat::Pcx, "PCX", sniffPcx, decodePcx, encodePcx};

} // namespace parvello::codecs
