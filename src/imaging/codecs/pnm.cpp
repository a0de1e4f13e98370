// Netpbm pictures: PBM, PGM and PPM, in text (P1-P3) or binary (P4-P6) form, with samples up
// to 16 bits. A PBM's 1 is black. We write the binary forms: P4, P5 or P6 as the caller asks,
// and by default P4 for black and white and P6 for colour.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/byte_writer.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/ops/luminance.h"

#include <array>
#include <optional>
#include <string>

namespace parvello::codecs {

namespace {

// The largest maximum value a greymap or pixmap header may declare. It keeps a sample within two
// bytes and lets scaled() work in 32 bits.
constexpr std::uint32_t MaxSampleValue = 65535;
// Sizes above this are not numbers we could use; smaller ones meet the size check.
constexpr std::uint32_t MaxSizeValue = 0xFFFFFFFF;

bool isSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// A two-byte head passes because there is no third byte to judge. decodePnm calls this too, so a
// file holding just "P6" gets past it and is then reported as truncated when the width is missing.
bool sniffPnm(ByteView head) {
    if (head.size() < 2 || head[0] != 'P' || head[1] < '1' || head[1] > '6')
        return false;
    return head.size() == 2 || isSpace(head[2]) || head[2] == '#';
}

// Reads the text parts: numbers between white space and comments that run to the end of
// their line.
class TextReader {
public:
    // The position must lie within the data, since remaining() subtracts it from the size.
    // decodePnm starts at 2, just after the magic, and sniffPnm has already made sure those two
    // bytes exist.
    explicit TextReader(ByteView data, std::size_t position) : m_data(data), m_position(position) {}

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_data.size() - m_position; }

    void skipSpaceAndComments() {
        while (m_position < m_data.size()) {
            const std::uint8_t c = m_data[m_position];
            if (c == '#') {
                // Stops on the line end without taking it; the outer loop then skips it as white
                // space. A comment cut off by the end of the data simply ends there.
                while (m_position < m_data.size() && m_data[m_position] != '\n' &&
                       m_data[m_position] != '\r')
                    ++m_position;
            } else if (isSpace(c)) {
                ++m_position;
            } else {
                return;
            }
        }
    }

    // A decimal number no larger than `max`; nothing at the end of the data or at anything
    // else, with `ended` telling which.
    std::optional<std::uint32_t> number(std::uint32_t max, bool& ended) {
        skipSpaceAndComments();
        // Set before any digit is read, so a number that is malformed or too large leaves it false
        // and the caller reports damage, not truncation.
        ended = m_position == m_data.size();
        if (ended || !isDigit(m_data[m_position]))
            return std::nullopt;
        // 64 bits hold the step that overshoots: the value is at most `max` before each digit, so
        // ten times it plus 9 cannot wrap even for MaxSizeValue. Checking after each digit also
        // stops a long run of digits early.
        std::uint64_t value = 0;
        while (m_position < m_data.size() && isDigit(m_data[m_position])) {
            value = value * 10 + (m_data[m_position++] - '0');
            if (value > max)
                return std::nullopt;
        }
        // The position is left on the byte after the last digit. The binary forms depend on this,
        // as that byte is the separator before the raster.
        return static_cast<std::uint32_t>(value);
    }

    // One character of a text PBM: digits need no space between them.
    std::optional<bool> bit(bool& ended) {
        skipSpaceAndComments();
        ended = m_position == m_data.size();
        if (ended || (m_data[m_position] != '0' && m_data[m_position] != '1'))
            return std::nullopt;
        // Moves on by one character only, so "101" gives three pixels in three calls.
        return m_data[m_position++] == '1';
    }

private:
    ByteView m_data;
    std::size_t m_position;
};

Error truncated() {
    return Error{"the file is truncated"};
}
Error damaged() {
    return Error{"the PNM file is damaged"};
}

// Filled from the file's header by decodePnm. For bitmaps, which have no maximum value in their
// header, maxValue stays 1.
struct Header {
    int kind = 0; // 1 to 6
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t maxValue = 1;
    int channels() const { return kind == 3 || kind == 6 ? 3 : 1; }
    bool bitmap() const { return kind == 1 || kind == 4; }
    bool binary() const { return kind >= 4; }
};

// Scales a sample to 0..255, rounding to the nearest: 7 of 15 gives (1785 + 7) / 15 = 119.
// maxValue must not be zero, which decodePnm rules out, and the largest sum, 65535 * 255 + 32767,
// fits in 32 bits.
std::uint8_t scaled(std::uint32_t value, std::uint32_t maxValue) {
    return static_cast<std::uint8_t>((value * 255 + maxValue / 2) / maxValue);
}

// Fills the picture in file order, row by row. The text's own line breaks count as mere white
// space, so they need not match the picture's rows.
Status readText(TextReader& text, const Header& h, Picture& picture) {
    bool ended = false;
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (h.bitmap()) {
                const auto black = text.bit(ended);
                if (!black)
                    return ended ? truncated() : damaged();
                picture.setBit(x, y, !*black);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // A greymap reads one number per pixel, at c == 0, and copies the result to the
                // other two channels.
                if (c == 0 || h.channels() == 3) {
                    const auto value = text.number(h.maxValue, ended);
                    if (!value)
                        return ended ? truncated() : damaged();
                    out[c] = scaled(*value, h.maxValue);
                } else {
                    out[c] = out[0];
                }
            }
            out += 3;
        }
    }
    return {};
}

// The raster must already hold every row in full: nothing here checks its length, and decodePnm
// cuts it to exactly that size.
Status readBinary(ByteView raster, const Header& h, Picture& picture) {
    const std::size_t width = h.width;
    if (h.bitmap()) {
        // Each bitmap row starts on a fresh byte, so 10 pixels take 2 bytes. The bits are inverted
        // whole bytes at a time because the file's 1 is black and the picture's 1 is white.
        const std::size_t rowBytes = (width + 7) / 8;
        for (int y = 0; y < picture.height(); ++y) {
            const std::uint8_t* in = raster.data() + y * rowBytes;
            std::uint8_t* out = picture.row(y);
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = static_cast<std::uint8_t>(~in[i]);
        }
        return {};
    }
    const std::size_t sampleBytes = h.maxValue > 255 ? 2 : 1;
    const int channels = h.channels();
    const std::uint8_t* in = raster.data();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* out = picture.row(y);
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            for (int c = 0; c < channels; ++c, in += sampleBytes) {
                // Two-byte samples come high byte first: 0x01 0x02 is 258.
                const std::uint32_t value =
                    sampleBytes == 2 ? static_cast<std::uint32_t>(in[0] << 8 | in[1]) : in[0];
                // Matters where the maximum is below what the bytes can hold, such as 100. Without
                // it, scaled() would go past 255 and wrap in its cast: 200 of 100 would give 510.
                if (value > h.maxValue)
                    return Error{"the PNM file is damaged (a sample exceeds the maximum value)"};
                out[c] = h.maxValue == 255 ? static_cast<std::uint8_t>(value)
                                           : scaled(value, h.maxValue);
            }
            if (channels == 1)
                out[1] = out[2] = out[0];
        }
    }
    return {};
}

Result<Picture> decodePnm(ByteView data, const DecodeOptions& options) {
    if (!sniffPnm(data))
        return Error{"the file is not a PNM file"};
    Header h;
    h.kind = data[1] - '0';
    TextReader text(data, 2);
    bool ended = false;
    const auto width = text.number(MaxSizeValue, ended);
    const auto height = width ? text.number(MaxSizeValue, ended) : std::nullopt;
    if (!width || !height)
        return ended ? truncated() : damaged();
    h.width = *width;
    h.height = *height;
    if (!h.bitmap()) {
        const auto maxValue = text.number(MaxSampleValue, ended);
        if (!maxValue || *maxValue == 0)
            return ended ? truncated() : damaged();
        h.maxValue = *maxValue;
    }
    // Done before the sizes are multiplied or narrowed to int and before the picture is allocated,
    // as the header alone could ask for up to 4294967295 in each direction.
    if (Status size = checkPictureSize(h.width, h.height, options); !size)
        return size.error();

    const std::size_t pixels = std::size_t{h.width} * h.height;
    const PixelFormat format = h.bitmap() ? PixelFormat::Mono1 : PixelFormat::Rgb24;
    if (!h.binary()) {
        // Every sample takes a character, and all but the last of numbers a separator.
        const std::size_t samples = pixels * h.channels();
        // Checked before allocating, so a tiny file cannot claim a large picture. A 2 x 2 text
        // pixmap has 12 samples and needs at least 23 characters; a text bitmap of that size needs
        // 4.
        if (text.remaining() < (h.bitmap() ? samples : 2 * samples - 1))
            return truncated();
        Picture picture(static_cast<int>(h.width), static_cast<int>(h.height), format);
        if (Status read = readText(text, h, picture); !read)
            return read.error();
        return picture;
    }
    // A single white-space character separates the header from the raster.
    ByteReader reader(data, text.position());
    // Exactly one byte is taken here. Skipping more would eat raster bytes that happen to look
    // like white space or '#'.
    if (!isSpace(reader.u8()))
        return reader.failed() ? truncated() : damaged();
    // A 10 x 3 bitmap takes 2 * 3 = 6 bytes; a 10 x 3 pixmap with a maximum above 255 takes 30 * 3
    // * 2 = 180. Bytes after the raster are ignored.
    const std::size_t rasterBytes = h.bitmap() ? (std::size_t{h.width} + 7) / 8 * h.height
                                               : pixels * h.channels() * (h.maxValue > 255 ? 2 : 1);
    ByteView raster = reader.bytes(rasterBytes);
    if (reader.failed())
        return truncated();
    Picture picture(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (Status read = readBinary(raster, h, picture); !read)
        return read.error();
    return picture;
}

// Shared by the greymap and threshold writers, so both judge a pixel by the same luminance.
std::uint8_t greyOf(const std::uint8_t* rgb) {
    return static_cast<std::uint8_t>(luminance(rgb[0], rgb[1], rgb[2]));
}

// A black-and-white picture's rows as they are: a PBM's 1 is black, the picture's 1 white.
void putMonoRows(Bytes& out, const Picture& picture) {
    const int spareBits = static_cast<int>(picture.stride() * 8) - picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (std::size_t i = 0; i < picture.stride(); ++i)
            putU8(out, static_cast<std::uint8_t>(~row[i]));
        // Inverting flipped the unused low bits of the row's last byte as well; this clears them.
        // At width 10 with a stride of 2, 6 bits are spare and the mask 0xC0 keeps the top two.
        if (spareBits > 0)
            out.back() &= static_cast<std::uint8_t>(0xFF << spareBits);
    }
}

// A colour picture as black and white: black where the luminance is below the middle.
void putThresholdRows(Bytes& out, const Picture& picture) {
    // The leftmost pixel goes to the highest bit: pixel 9 is bit 0x40 of the second byte. At width
    // 10 the positions 10 to 15 are never read from the row and stay 0.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width()) + 7) / 8;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            std::uint8_t bits = 0;
            for (int b = 0; b < 8; ++b) {
                const std::size_t x = i * 8 + static_cast<std::size_t>(b);
                if (x < static_cast<std::size_t>(picture.width()) && greyOf(row + 3 * x) < 128)
                    bits |= static_cast<std::uint8_t>(0x80 >> b);
            }
            putU8(out, bits);
        }
    }
}

void putGreyRows(Bytes& out, const Picture& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x)
            putU8(out, picture.isMono() ? static_cast<std::uint8_t>(picture.bit(x, y) ? 255 : 0)
                                        : greyOf(row + 3 * static_cast<std::size_t>(x)));
    }
}

// Colour rows are copied without any bytes beyond the last pixel; black-and-white ones are widened
// to three equal bytes per pixel.
void putColourRows(Bytes& out, const Picture& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        if (!picture.isMono()) {
            putBytes(out, ByteView(picture.row(y), 3 * static_cast<std::size_t>(picture.width())));
            continue;
        }
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t v = picture.bit(x, y) ? 255 : 0;
            putBytes(out, ByteView(std::array<std::uint8_t, 3>{v, v, v}));
        }
    }
}

Result<Bytes> encodePnm(const Picture& picture, const EncodeOptions& options) {
    PnmKind kind = options.pnm;
    if (kind == PnmKind::ByPicture)
        kind = picture.isMono() ? PnmKind::Bitmap : PnmKind::Pixmap;
    const char* magic = kind == PnmKind::Bitmap    ? "P4\n"
                        : kind == PnmKind::Greymap ? "P5\n"
                                                   : "P6\n";
    // The last newline is the single separator the raster needs after it. A 10 x 3 greymap starts
    // "P5", "10 3", "255", each on its own line; a bitmap has no maximum value.
    const std::string header = std::string(magic) + std::to_string(picture.width()) + " " +
                               std::to_string(picture.height()) +
                               (kind == PnmKind::Bitmap ? "\n" : "\n255\n");
    Bytes out(header.begin(), header.end());
    const std::size_t samples = kind == PnmKind::Pixmap ? 3 : 1;
    // Exact for greymaps and pixmaps, and more than enough for bitmaps, which pack eight pixels to
    // a byte.
    out.reserve(out.size() +
                picture.width() * samples * static_cast<std::size_t>(picture.height()));
    if (kind == PnmKind::Bitmap)
        picture.isMono() ? putMonoRows(out, picture) : putThresholdRows(out, picture);
    else if (kind == PnmKind::Greymap)
        putGreyRows(out, picture);
    else
        putColourRows(out, picture);
    return out;
}

} // namespace

const Codec pnmCodec{ImageFormat::Pnm, "PNM", sniffPnm, decodePnm, encodePnm};

} // namespace parvello::codecs
