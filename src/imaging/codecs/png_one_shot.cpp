// Only what libpng would read the same way is taken here; wherever the two could part (a damaged
// or unusual chunk, a zlib window smaller than the data, a stream with data past the rows), the
// file is left to libpng, so its pixels and messages stay the program's.

#include "imaging/codecs/png_one_shot.h"

#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/pixels.h"
#include "imaging/codecs/png_unfilter.h"
#include "imaging/codecs/resolution.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>

namespace parvello::codecs {

namespace {

constexpr std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t HeaderEnd = 8 + 8 + 13 + 4; // signature and the IHDR chunk
// libpng refuses larger chunks other than the image data.
constexpr std::uint32_t MaxChunkLength = 8000000;
constexpr std::uint32_t MaxChunkLengthField = 0x7fffffff;
// Buffers up to this size stay with the thread for the next picture, since first writes to
// fresh memory are slow; larger ones are given back.

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

constexpr std::uint32_t chunkType(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t IHDR = chunkType("IHDR");
constexpr std::uint32_t PLTE = chunkType("PLTE");
constexpr std::uint32_t IDAT = chunkType("IDAT");
constexpr std::uint32_t IEND = chunkType("IEND");
constexpr std::uint32_t tRNS = chunkType("tRNS");
constexpr std::uint32_t pHYs = chunkType("pHYs");

enum ColourType : int { Grey = 0, Colour = 2, Indexed = 3, GreyAlpha = 4, ColourAlpha = 6 };

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colourType = 0;
    int channels = 0;
    std::size_t rowBytes = 0;
    std::uint64_t dataBytes = 0; // every row with its filter byte
};

int channelsOf(int colourType, int depth) {
    const auto depthIn = [depth](std::initializer_list<int> depths) {
        return std::find(depths.begin(), depths.end(), depth) != depths.end();
    };
    switch (colourType) {
    case Grey:
        return depthIn({1, 2, 4, 8, 16}) ? 1 : 0;
    case Colour:
        return depthIn({8, 16}) ? 3 : 0;
    case Indexed:
        return depthIn({1, 2, 4, 8}) ? 1 : 0;
    case GreyAlpha:
        return depthIn({8, 16}) ? 2 : 0;
    case ColourAlpha:
        return depthIn({8, 16}) ? 4 : 0;
    default:
        return 0;
    }
}

// The header of a file without interlacing, within the sizes libpng is told to accept.
std::optional<Header> readHeader(ByteView data) {
    if (data.size() < HeaderEnd || std::memcmp(data.data(), Signature, 8) != 0)
        return std::nullopt;
    const std::uint8_t* chunk = data.data() + 8;
    if (be32(chunk) != 13 || be32(chunk + 4) != IHDR)
        return std::nullopt;
    const std::uint8_t* fields = chunk + 8;
    Header header;
    header.width = be32(fields);
    header.height = be32(fields + 4);
    header.depth = fields[8];
    header.colourType = fields[9];
    header.channels = channelsOf(header.colourType, header.depth);
    const bool plain = fields[10] == 0 && fields[11] == 0 && fields[12] == 0;
    if (!plain || header.channels == 0 || header.width == 0 || header.height == 0 ||
        header.width > MaxPictureSide || header.height > MaxPictureSide)
        return std::nullopt;
    const std::uint64_t bits = std::uint64_t{header.width} * header.channels * header.depth;
    header.rowBytes = static_cast<std::size_t>((bits + 7) / 8);
    header.dataBytes = std::uint64_t{header.height} * (header.rowBytes + 1);
    return header;
}

bool crcMatches(const std::uint8_t* chunk, std::uint32_t length) {
    return libdeflate_crc32(0, chunk + 4, length + 4) == be32(chunk + 8 + length);
}

bool validChunkType(const std::uint8_t* type) {
    return std::all_of(type, type + 4, [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// libpng's own bound on one IDAT chunk: the image data with deflate's overhead, or the general
// chunk limit if that is larger.
std::uint64_t idatLimit(const Header& header) {
    const std::uint64_t rowFactor =
        std::uint64_t{header.width} * header.channels * (header.depth > 8 ? 2 : 1) + 1;
    std::uint64_t limit = header.height * rowFactor;
    limit += 6 + 5 * (limit / std::min<std::uint64_t>(rowFactor, 32566) + 1);
    limit = std::min<std::uint64_t>(limit, MaxChunkLengthField);
    return std::max<std::uint64_t>(limit, MaxChunkLength);
}

struct Chunks {
    std::array<Rgb, 256> palette{}; // entries past the file's palette stay black, as in libpng
    int paletteCount = 0;
    std::array<std::uint8_t, 256> paletteAlpha{};
    int alphaCount = 0;
    bool transparent = false;
    std::uint16_t key[3] = {}; // the transparent grey or colour
    bool hasResolution = false;
    std::uint32_t perMetreX = 0, perMetreY = 0;
    std::vector<ByteView> imageData;
};

// The chunks up to the image data and the image data's pieces, or nothing when anything is
// unusual enough that libpng should judge the file.
std::optional<Chunks> readChunks(ByteView data, const Header& header) {
    if (!crcMatches(data.data() + 8, 13))
        return std::nullopt;
    Chunks chunks;
    bool havePalette = false, haveResolution = false;
    const std::size_t size = data.size();
    std::size_t at = HeaderEnd;
    for (;;) {
        if (size - at < 8) {
            if (!chunks.imageData.empty())
                return chunks; // what follows the image data is not read
            return std::nullopt;
        }
        const std::uint8_t* chunk = data.data() + at;
        const std::uint32_t length = be32(chunk);
        const std::uint32_t type = be32(chunk + 4);
        if (!chunks.imageData.empty() && type != IDAT)
            return chunks;
        if (length > MaxChunkLengthField || !validChunkType(chunk + 4) ||
            (type != IDAT && length > MaxChunkLength) ||
            (type == IDAT && length > idatLimit(header)) || size - at - 12 < length ||
            size - at < 12 || !crcMatches(chunk, length))
            return std::nullopt;
        const std::uint8_t* body = chunk + 8;
        at += 12 + std::size_t{length};
        const int sampleMax = header.depth < 16 ? (1 << header.depth) - 1 : 0xffff;
        switch (type) {
        case IDAT:
            if (header.colourType == Indexed && !havePalette)
                return std::nullopt;
            chunks.imageData.emplace_back(body, length);
            break;
        case PLTE:
            if (havePalette || header.colourType != Indexed || length == 0 || length % 3 != 0 ||
                length > 3 * 256 || chunks.transparent)
                return std::nullopt;
            havePalette = true;
            chunks.paletteCount = std::min<int>(static_cast<int>(length / 3), 1 << header.depth);
            for (int i = 0; i < chunks.paletteCount; ++i)
                chunks.palette[static_cast<std::size_t>(i)] =
                    Rgb{body[3 * i], body[3 * i + 1], body[3 * i + 2]};
            break;
        case tRNS:
            if (chunks.transparent)
                return std::nullopt;
            chunks.transparent = true;
            if (header.colourType == Indexed) {
                if (!havePalette || length == 0 || length > std::uint32_t(chunks.paletteCount))
                    return std::nullopt;
                chunks.alphaCount = static_cast<int>(length);
                std::copy_n(body, length, chunks.paletteAlpha.begin());
            } else if (header.colourType == Grey || header.colourType == Colour) {
                const std::uint32_t samples = header.colourType == Grey ? 1 : 3;
                if (length != 2 * samples)
                    return std::nullopt;
                for (std::uint32_t i = 0; i < samples; ++i) {
                    chunks.key[i] = static_cast<std::uint16_t>(body[2 * i] << 8 | body[2 * i + 1]);
                    if (chunks.key[i] > sampleMax)
                        return std::nullopt;
                }
            } else {
                return std::nullopt;
            }
            break;
        case pHYs:
            if (haveResolution || length != 9)
                return std::nullopt;
            haveResolution = true;
            chunks.hasResolution = body[8] == 1;
            chunks.perMetreX = be32(body);
            chunks.perMetreY = be32(body + 4);
            break;
        default:
            // IHDR again, IEND before the pixels and unknown critical chunks stop libpng.
            if (type == IHDR || type == IEND || !(chunk[4] & 0x20))
                return std::nullopt;
            break;
        }
    }
}

struct ThreadBuffers {
    std::vector<std::uint8_t> compressed;
    std::vector<std::uint8_t> raw;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater{
        nullptr, libdeflate_free_decompressor};

    libdeflate_decompressor* decompressor() {
        if (!inflater)
            inflater.reset(libdeflate_alloc_decompressor());
        return inflater.get();
    }
    static void trim(std::vector<std::uint8_t>& buffer) {
        if (buffer.capacity() > KeptBufferBytes)
            std::vector<std::uint8_t>().swap(buffer);
    }
    void trim() {
        trim(compressed);
        trim(raw);
    }
};

thread_local ThreadBuffers buffers;

// Gives the buffers back when they grew past what a thread keeps, however the decode ends.
struct TrimOnExit {
    ~TrimOnExit() { buffers.trim(); }
};

// The zlib stream as libpng inflates it: deflate, no preset dictionary, and a window that
// covers the data (zlib refuses distances past a smaller window, libdeflate does not).
bool plainZlibHeader(ByteView stream, std::uint64_t dataBytes) {
    if (stream.size() < 2)
        return false;
    const unsigned cmf = stream[0], flg = stream[1];
    const unsigned windowBits = (cmf >> 4) + 8;
    return (cmf & 0x0f) == 8 && windowBits <= 15 && (cmf * 256 + flg) % 31 == 0 && !(flg & 0x20) &&
           (windowBits == 15 || dataBytes <= (1u << windowBits));
}

// libpng's rounding of a 16-bit sample to 8 bits.
std::uint8_t scale16(const std::uint8_t* sample) {
    const int high = sample[0];
    return static_cast<std::uint8_t>(high + (((sample[1] - high + 128) * 65535) >> 24));
}

std::uint16_t sample16(const std::uint8_t* sample) {
    return static_cast<std::uint16_t>(sample[0] << 8 | sample[1]);
}

// One unfiltered row to a row of the picture: 24-bit with transparency shown over white, or
// black-and-white.
class RowConverter {
public:
    RowConverter(const Header& header, const Chunks& chunks, MonoPalette mono)
        : m_header(header), m_chunks(chunks), m_mono(mono) {
        if (mono != MonoPalette::No || !usesTable())
            return;
        const int depth = header.depth;
        const int values = 1 << depth;
        for (int v = 0; v < values; ++v) {
            if (header.colourType == Indexed) {
                const Rgb c = m_chunks.palette[static_cast<std::size_t>(v)];
                const unsigned alpha =
                    v < chunks.alphaCount ? chunks.paletteAlpha[static_cast<std::size_t>(v)] : 255;
                m_table[static_cast<std::size_t>(v)] =
                    Rgb{overWhite(c.r, alpha), overWhite(c.g, alpha), overWhite(c.b, alpha)};
            } else {
                const auto grey = static_cast<std::uint8_t>(v * (255 / (values - 1)));
                const std::uint8_t shown = chunks.transparent && v == chunks.key[0] ? 255 : grey;
                m_table[static_cast<std::size_t>(v)] = Rgb{shown, shown, shown};
            }
        }
    }

    // Whether rows come out exactly as they were unfiltered.
    bool copies() const {
        return m_mono == MonoPalette::OneIsWhite ||
               (m_mono == MonoPalette::No && m_header.colourType == Colour && m_header.depth == 8 &&
                !m_chunks.transparent);
    }

    void convert(const std::uint8_t* in, std::uint8_t* out) const {
        const std::size_t width = m_header.width;
        if (m_mono != MonoPalette::No) {
            for (std::size_t i = 0; i < m_header.rowBytes; ++i)
                out[i] =
                    m_mono == MonoPalette::OneIsBlack ? static_cast<std::uint8_t>(~in[i]) : in[i];
            return;
        }
        if (usesTable()) {
            convertTable(in, out, width);
            return;
        }
        const bool wide = m_header.depth == 16;
        const std::size_t step = wide ? 2 : 1;
        const auto sample = [&](const std::uint8_t* p) { return wide ? scale16(p) : *p; };
        const auto raw = [&](const std::uint8_t* p) -> std::uint16_t {
            return wide ? sample16(p) : *p;
        };
        switch (m_header.colourType) {
        case Grey: // 16-bit only; shallower grey goes through the table
            for (std::size_t x = 0; x < width; ++x, in += 2, out += 3) {
                const std::uint8_t g =
                    m_chunks.transparent && sample16(in) == m_chunks.key[0] ? 255 : scale16(in);
                out[0] = out[1] = out[2] = g;
            }
            break;
        case Colour:
            for (std::size_t x = 0; x < width; ++x, in += 3 * step, out += 3) {
                const bool clear = m_chunks.transparent && raw(in) == m_chunks.key[0] &&
                                   raw(in + step) == m_chunks.key[1] &&
                                   raw(in + 2 * step) == m_chunks.key[2];
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = clear ? 255 : sample(in + c * step);
            }
            break;
        case GreyAlpha:
            for (std::size_t x = 0; x < width; ++x, in += 2 * step, out += 3)
                out[0] = out[1] = out[2] = overWhite(sample(in), sample(in + step));
            break;
        case ColourAlpha:
            for (std::size_t x = 0; x < width; ++x, in += 4 * step, out += 3) {
                const unsigned alpha = sample(in + 3 * step);
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = overWhite(sample(in + c * step), alpha);
            }
            break;
        default:
            break;
        }
    }

private:
    bool usesTable() const {
        return m_header.colourType == Indexed ||
               (m_header.colourType == Grey && m_header.depth <= 8);
    }

    void convertTable(const std::uint8_t* in, std::uint8_t* out, std::size_t width) const {
        const int depth = m_header.depth;
        const unsigned mask = (1u << depth) - 1;
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const std::size_t bit = x * static_cast<std::size_t>(depth);
            const unsigned v = depth == 8 ? in[x] : (in[bit / 8] >> (8 - depth - bit % 8)) & mask;
            const Rgb& c = m_table[v];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    }

    const Header& m_header;
    const Chunks& m_chunks;
    MonoPalette m_mono;
    std::array<Rgb, 256> m_table{};
};

MonoPalette monoKind(const Header& header, const Chunks& chunks) {
    if (header.depth != 1 || chunks.transparent)
        return MonoPalette::No;
    if (header.colourType == Grey)
        return MonoPalette::OneIsWhite;
    if (header.colourType != Indexed || chunks.paletteCount < 2)
        return MonoPalette::No;
    return monoPalette(chunks.palette[0], chunks.palette[1]);
}

// The image data in one piece: the single chunk itself, or the chunks copied together.
ByteView joinedImageData(const Chunks& chunks) {
    if (chunks.imageData.size() == 1)
        return chunks.imageData.front();
    std::size_t total = 0;
    for (const ByteView piece : chunks.imageData)
        total += piece.size();
    buffers.compressed.resize(total);
    std::size_t at = 0;
    for (const ByteView piece : chunks.imageData) {
        if (!piece.empty())
            std::memcpy(buffers.compressed.data() + at, piece.data(), piece.size());
        at += piece.size();
    }
    return buffers.compressed;
}

} // namespace

bool pngFitsOneShot(ByteView head, std::uint64_t fileSize) {
    const std::optional<Header> header = readHeader(head);
    return header && header->dataBytes <= OneShotLimit && fileSize <= OneShotLimit;
}

std::optional<Picture> decodePngOneShot(ByteView data, const DecodeOptions& options) {
    const TrimOnExit trim;
    const std::optional<Header> header = readHeader(data);
    if (!header || header->dataBytes > OneShotLimit ||
        !checkPictureSize(header->width, header->height, options))
        return std::nullopt;
    const std::optional<Chunks> chunks = readChunks(data, *header);
    if (!chunks)
        return std::nullopt;
    const ByteView stream = joinedImageData(*chunks);
    if (!plainZlibHeader(stream, header->dataBytes))
        return std::nullopt;

    const auto dataBytes = static_cast<std::size_t>(header->dataBytes);
    std::vector<std::uint8_t>& raw = buffers.raw;
    raw.resize(dataBytes);
    libdeflate_decompressor* inflater = buffers.decompressor();
    if (!inflater)
        return std::nullopt;
    // Fewer bytes than the rows, more than the rows, or damage: libpng says which.
    if (libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), raw.data(), dataBytes,
                                   nullptr) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    const std::size_t rowBytes = header->rowBytes;
    const std::size_t rowStep = rowBytes + 1;
    const int height = static_cast<int>(header->height);
    for (std::size_t at = 0; at < dataBytes; at += rowStep)
        if (raw[at] >= PngFilterCount)
            return std::nullopt;

    const MonoPalette mono = monoKind(*header, *chunks);
    const RowConverter converter(*header, *chunks, mono);
    const int bpp = std::max(1, header->channels * header->depth / 8);
    const int width = static_cast<int>(header->width);
    const PixelFormat format = mono != MonoPalette::No ? PixelFormat::Mono1 : PixelFormat::Rgb24;

    Picture picture;
    if (chunks->hasResolution)
        setDpiFromPixelsPerMetre(picture, chunks->perMetreX, chunks->perMetreY);
    const auto filtered = [&](int y) { return raw.data() + static_cast<std::size_t>(y) * rowStep; };
    // Unfilters row y, and the row below it too where two rows go quicker together, into
    // out(y) against out(y - 1); gives the number of rows made.
    const auto unfilterRows = [&](int y, const auto& out) {
        const std::uint8_t* row = filtered(y);
        if (y > 0 && y + 1 < height) {
            const std::uint8_t* below = filtered(y + 1);
            if (unfilterPngRowPair(row[0], row + 1, out(y), below[0], below + 1, out(y + 1),
                                   out(y - 1), rowBytes, bpp))
                return 2;
        }
        unfilterPngRow(row[0], row + 1, out(y), y > 0 ? out(y - 1) : nullptr, rowBytes, bpp);
        return 1;
    };
    // In place, against the row above in the same buffer.
    const auto inPlace = [&](int y) { return filtered(y) + 1; };

    if (options.rows &&
        options.rows->start(PictureShape{width, height, format, picture.dpiX(), picture.dpiY()})) {
        std::vector<std::uint8_t> line(
            format == PixelFormat::Mono1 ? rowBytes : static_cast<std::size_t>(width) * 3);
        for (int y = 0; y < height;) {
            for (const int end = y + unfilterRows(y, inPlace); y < end; ++y) {
                const std::uint8_t* row = inPlace(y);
                if (!converter.copies()) {
                    converter.convert(row, line.data());
                    row = line.data();
                }
                options.rows->row(row);
            }
        }
        return Picture();
    }

    const int dpiX = picture.dpiX(), dpiY = picture.dpiY();
    // Every byte of every row is written below, so the rows are not cleared first; large
    // pages, where the system has them, spare most of the page faults of fresh memory.
    picture.reset(width, 0, format);
    picture.reserveRows(height);
    picture.resizeRows(height);
    picture.setDpi(dpiX, dpiY);
    const auto pictureRow = [&](int y) { return picture.row(y); };
    for (int y = 0; y < height;) {
        if (converter.copies()) {
            // Straight into the picture, against the picture's row above.
            y += unfilterRows(y, pictureRow);
            continue;
        }
        for (const int end = y + unfilterRows(y, inPlace); y < end; ++y)
            converter.convert(inPlace(y), picture.row(y));
    }
    return picture;
}

} // namespace parvello::codecs
