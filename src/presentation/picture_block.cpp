/*
 * Reads the size or the pixels of a slide's picture block, and packs and unpacks the zlib form
 * that carries a BMP. The size and decode paths run checkBlockSignature first, so a mislabelled
 * block is refused before zlib or a codec sees it. decodePictureBlock inflates the whole BMP
 * through inflateBmpBlock and then decodes it, while decodeCompressedBmpInStoredOrder lets the BMP
 * decoder pull bytes from an InflatingReader that fetches stored pieces on demand. Both bound how
 * far a stream may run past its picture, so their limits and error words should change together.
 */
#include "presentation/picture_block.h"

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/jpeg_frame_size.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <zlib.h>

namespace parvello {

namespace {

// The bytes are widened before the shift, because a byte promoted to int and shifted by 24 could
// reach the sign bit. The bytes 36 04 00 00 give 0x436, which is 1078.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The BMP file file header (14 bytes) and the longest info header field we look at.
constexpr std::size_t BmpHeadSize = 14 + 40;
// Shared by the whole-block, streaming and size paths, so that they refuse such a block in the
// same words.
constexpr const char* NotBmpMessage = "the compressed block does not hold a BMP picture";

// The largest size a BMP file with this header can sensibly have: its pixel offset plus its
// rows, with room for run-length data that does not shrink and for trailing padding.
std::size_t bmpSizeLimit(const std::uint8_t* head, std::size_t available) {
    constexpr std::size_t Slack = 64 * 1024;
    // 26 bytes are the file header plus the 12-byte info header, whose bit count ends at byte 26.
    // With less, no size can be worked out and the slack alone is the limit.
    if (available < 26)
        return Slack;
    const std::uint64_t pixelOffset = le32(head + 10);
    const std::uint32_t infoSize = le32(head + 14);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits = 0;
    if (infoSize == 12) {
        width = le16(head + 18);
        height = le16(head + 20);
        bits = le16(head + 24);
    } else if (available >= 30) {
        // Both sides are signed here, and a negative height marks rows stored from the top down.
        // Widening to 64 bits before negating keeps the smallest 32-bit value from overflowing.
        const auto w = static_cast<std::int32_t>(le32(head + 18));
        const auto h = static_cast<std::int32_t>(le32(head + 22));
        width = static_cast<std::uint64_t>(w < 0 ? -static_cast<std::int64_t>(w) : w);
        height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        bits = le16(head + 28);
    } else {
        return Slack;
    }
    // Capping the sides and the depth also keeps the products below well inside 64 bits.
    if (width > MaxPictureSide || height > MaxPictureSide || bits == 0 || bits > 32)
        return Slack;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
    // 4 words, so 16 bytes.
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    const std::uint64_t pixels = stride * height;
    // For 1920 x 1080 at 24 bits and pixel offset 54, the rows take 6,220,800 bytes and the limit
    // comes to 7,066,150.
    const std::uint64_t limit = pixelOffset + pixels + pixels / 8 + 2 * height + Slack;
    return static_cast<std::size_t>(std::min<std::uint64_t>(limit, MaxInflatedBlock));
}

} // namespace

Status deflateBlock(ByteView data, Bytes& out, int level) {
    // The header states the default level as a plain number so that it need not include zlib.h;
    // this keeps the two equal.
    static_assert(DefaultDeflateLevel == Z_DEFAULT_COMPRESSION);
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK)
        return Error{"Cannot start the compression"};
    // deflateBound gives the worst case for this stream's settings, so one deflate call with
    // Z_FINISH can complete it. Anything but Z_STREAM_END is therefore a failure below.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return Error{"Cannot compress the picture"};
    return {};
}

Status inflateBmpBlock(ByteView data, Bytes& out) {
    // zlib counts its input in a uInt, so a longer block would be silently cut by the cast below.
    if (data.size() > std::numeric_limits<uInt>::max())
        return Error{"the compressed picture is too large"};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Error{"Cannot start the decompression"};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());

    std::size_t limit = MaxInflatedBlock;
    bool headChecked = false;
    std::size_t produced = 0;
    // The first guess is four times the input, but at least 64 KB and at most the limit: a 10 KB
    // block starts with 64 KB, a 1 MB block with 4 MB.
    out.resize(std::min<std::size_t>(std::max<std::size_t>(data.size() * 4, 64 * 1024), limit));
    int result = Z_OK;
    Status status;
    for (;;) {
        // A full buffer doubles until it meets the limit. A stream that fills the limit without
        // having reported its end is refused here.
        if (produced == out.size()) {
            if (out.size() >= limit) {
                status = Error{"the compressed picture is larger than its BMP header allows"};
                break;
            }
            out.resize(std::min(out.size() * 2, limit));
        }
        // Set anew in each round, since a resize may have moved the buffer.
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(
            std::min<std::size_t>(out.size() - produced, std::numeric_limits<uInt>::max()));
        const uInt before = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        produced += before - stream.avail_out;
        if (result != Z_OK && result != Z_STREAM_END) {
            status = Error{result == Z_BUF_ERROR ? "the compressed picture is cut short"
                                                 : "the compressed picture is damaged"};
            break;
        }
        // The header is judged once, as soon as 54 bytes are out, or at the end of a shorter
        // stream. From then on its own size replaces the general limit.
        if (!headChecked && (produced >= BmpHeadSize || result == Z_STREAM_END)) {
            headChecked = true;
            if (produced < 2 || out[0] != 'B' || out[1] != 'M') {
                status = Error{NotBmpMessage};
                break;
            }
            // The first inflate call may already have produced more than the header allows. Those
            // bytes are kept, so the limit never drops below them, and the buffer shrinks to it so
            // that later calls cannot write past it.
            limit = std::max(bmpSizeLimit(out.data(), produced), produced);
            if (out.size() > limit)
                out.resize(std::max(limit, produced));
        }
        if (result == Z_STREAM_END)
            break;
        // Input used up with output room left means zlib has nothing more to give. If the output
        // is full instead, bytes may still be pending, so the loop goes round again; a Z_BUF_ERROR
        // then tells that the stream was cut.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            status = Error{"the compressed picture is cut short"};
            break;
        }
    }
    inflateEnd(&stream);
    // Also done on failure, so `out` then holds what was inflated up to that point.
    out.resize(produced);
    return status;
}

// Three bytes are needed for JPEG and two for zlib; a shorter head is refused. The common zlib
// start 78 9C passes: the low digit 8 is deflate, the high digit 7 a 32 KB window, bit 0x20 is
// clear, and 0x789C is 30876, or 31 * 996.
Status checkBlockSignature(ByteView head, BlockFormat format) {
    if (format == BlockFormat::Jpeg) {
        if (head.size() < 3 || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)
            return Error{"it is marked JPEG but its picture block is not a JPEG picture"};
        return {};
    }
    // RFC 1950: deflate method, a window of at most 32 KB, no preset dictionary, and a check
    // value that makes the first two bytes a multiple of 31.
    if (head.size() < 2 || (head[0] & 0x0F) != Z_DEFLATED || (head[0] >> 4) > 7 ||
        (head[1] & 0x20) != 0 || ((head[0] << 8) | head[1]) % 31 != 0)
        return Error{"it is marked compressed but its picture block is not a zlib stream"};
    return {};
}

Result<FrameSize> pictureBlockSize(ByteView block, BlockFormat format) {
    if (Status signature = checkBlockSignature(block, format); !signature)
        return signature.error();
    if (format == BlockFormat::Jpeg) {
        const auto size = jpegFrameSize(block);
        if (!size)
            return Error{"the JPEG picture has no frame header"};
        return *size;
    }
    if (block.size() > std::numeric_limits<uInt>::max())
        return Error{"the compressed picture is too large"};
    std::uint8_t head[BmpHeadSize] = {};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Error{"Cannot start the decompression"};
    stream.next_in = const_cast<Bytef*>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    stream.next_out = head;
    stream.avail_out = sizeof head;
    int result = Z_OK;
    // Stops once the head is full or the stream ends or fails. A failure is not reported as such:
    // if 26 bytes came out before it, the size is still read from them.
    while (stream.avail_out > 0 && result == Z_OK)
        result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof head - stream.avail_out;
    inflateEnd(&stream);
    if (produced < 26 || head[0] != 'B' || head[1] != 'M')
        return Error{NotBmpMessage};
    // The 12-byte info header holds unsigned 16-bit sides, so they need no sign check.
    if (le32(head + 14) == 12)
        return FrameSize{le16(head + 18), le16(head + 20)};
    const auto width = static_cast<std::int32_t>(le32(head + 18));
    const auto height = static_cast<std::int32_t>(le32(head + 22));
    // The smallest 32-bit height is refused because it has no positive counterpart to negate to.
    // Other negative heights are accepted below, so -1080 gives 1080.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return Error{"the BMP picture has no size"};
    return FrameSize{width, height < 0 ? -height : height};
}

Result<Picture> decodePictureBlock(ByteView block, BlockFormat format, Bytes& scratch,
                                   const DecodeOptions& options) {
    if (Status signature = checkBlockSignature(block, format); !signature)
        return signature.error();
    if (format == BlockFormat::Jpeg)
        return codecs::jpegCodec.decode(block, options);
    // `scratch` is touched only for compressed blocks; a JPEG is decoded straight from the block.
    if (Status inflated = inflateBmpBlock(block, scratch); !inflated)
        return inflated.error();
    // The codecs are named directly, not looked up, so that a reader of presentations links
    // only these two.
    if (!codecs::bmpCodec.sniff(scratch))
        return Error{NotBmpMessage};
    return codecs::bmpCodec.decode(scratch, options);
}

namespace {

// The bytes of a zlib stream, inflated as they are asked for; the stored stream is read a piece
// at a time.
class InflatingReader {
public:
    // Keeps a reference to `readStored`, which must outlive this object. A failed start is
    // recorded as a failure, which read() and finish() report.
    InflatingReader(std::size_t storedSize, const BlockPieceReader& readStored)
        : m_storedSize(storedSize), m_readStored(readStored) {
        m_ready = inflateInit(&m_stream) == Z_OK;
        if (!m_ready)
            m_failure = Error{"Cannot start the decompression"};
    }
    ~InflatingReader() {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    // A copy would share zlib's internal state, and both destructors would end it.
    InflatingReader(const InflatingReader&) = delete;
    InflatingReader& operator=(const InflatingReader&) = delete;

    const std::optional<Error>& failure() const { return m_failure; }

    // Reads on to the end of the stream, which must come before `allowance` more bytes: a reader
    // that decodes the whole block would refuse a stream that goes on far past its picture.
    Status finish(std::size_t allowance) {
        std::uint8_t sink[16 * 1024];
        while (!m_ended) {
            if (m_failure)
                return *m_failure;
            // A zlib stream closes with a check value, so running out of stored bytes before
            // Z_STREAM_END means it was cut.
            if (m_stream.avail_in == 0 && !refill())
                return *m_failure;
            m_stream.next_out = sink;
            m_stream.avail_out = sizeof sink;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const std::size_t produced = sizeof sink - m_stream.avail_out;
            // The allowance shrinks with each round, so it bounds the total and not one 16 KB
            // sink.
            if (produced > allowance)
                return Error{"the compressed picture is larger than its BMP header allows"};
            allowance -= produced;
            m_ended = result == Z_STREAM_END;
            // Z_BUF_ERROR only says that this call could make no progress, which zlib does not
            // count as fatal; the loop refills and goes on.
            if (result != Z_OK && result != Z_BUF_ERROR && !m_ended)
                return Error{"the compressed picture is damaged"};
        }
        return {};
    }

    std::size_t produced() const { return m_stream.total_out; }

    // Fills exactly `count` bytes or fails, in which case `out` may be partly written. A failure
    // sticks: later calls return false at once and failure() keeps the first reason.
    bool read(std::uint8_t* out, std::size_t count) {
        if (m_failure)
            return false;
        while (count > 0) {
            if (m_ended) {
                m_failure = Error{"the compressed picture is cut short"};
                return false;
            }
            if (m_stream.avail_in == 0 && !refill())
                return false;
            const std::size_t asked =
                std::min<std::size_t>(count, std::numeric_limits<uInt>::max());
            m_stream.next_out = out;
            m_stream.avail_out = static_cast<uInt>(asked);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const std::size_t produced = asked - m_stream.avail_out;
            out += produced;
            count -= produced;
            m_ended = result == Z_STREAM_END;
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                m_failure = Error{"the compressed picture is damaged"};
                return false;
            }
        }
        return true;
    }

private:
    bool refill() {
        if (m_position == m_storedSize) {
            m_failure = Error{"the compressed picture is cut short"};
            return false;
        }
        constexpr std::size_t Piece = 256 * 1024;
        // A stored block of 600 KB is read as 256, 256 and 88 KB.
        const std::size_t n = std::min(Piece, m_storedSize - m_position);
        // The size stays the same after the first call, so the buffer is reused. Overwriting it is
        // sound because refill() runs only when zlib has consumed the previous piece.
        m_input.resize(Piece);
        if (Status read = m_readStored(m_position, m_input.data(), n); !read) {
            m_failure = read.error();
            return false;
        }
        m_position += n;
        m_stream.next_in = m_input.data();
        m_stream.avail_in = static_cast<uInt>(n);
        return true;
    }

    z_stream m_stream{};
    bool m_ready = false;
    bool m_ended = false;
    std::size_t m_storedSize;
    const BlockPieceReader& m_readStored;
    std::size_t m_position = 0;
    Bytes m_input;
    std::optional<Error> m_failure;
};

} // namespace

Result<bool> decodeCompressedBmpInStoredOrder(std::size_t blockSize,
                                              const BlockPieceReader& readBlock,
                                              const DecodeOptions& options,
                                              PlacedRowReceiver& rows) {
    std::uint8_t head[BlockSignatureSize] = {};
    const std::size_t headSize = std::min(blockSize, sizeof head);
    if (Status read = readBlock(0, head, headSize); !read)
        return read.error();
    if (Status signature =
            checkBlockSignature(ByteView(head, headSize), BlockFormat::CompressedBmp);
        !signature)
        return signature.error();
    // Starts again at offset 0, so the signature bytes are read a second time as part of the
    // stream.
    InflatingReader inflater(blockSize, readBlock);
    // Whether the stream starts as a BMP file does, so that a block holding something else is
    // refused with the same words as when it is decoded whole.
    std::optional<bool> startsAsBmp;
    auto decoded = decodeBmpInStoredOrder(
        [&](std::uint8_t* out, std::size_t count) {
            const bool read = inflater.read(out, count);
            // Judged at the first successful read of two or more bytes, and not again.
            if (read && !startsAsBmp && count >= 2)
                startsAsBmp = out[0] == 'B' && out[1] == 'M';
            return read;
        },
        options, rows);
    // The decoder's "truncated" means the inflated stream ran out or went wrong; zlib knows why.
    if (!decoded && inflater.failure())
        return *inflater.failure();
    // An unset optional does not equal false, so a decoder failure before such a read keeps the
    // decoder's own error.
    if (!decoded && startsAsBmp == false)
        return Error{NotBmpMessage};
    // Passes on both an error and a plain false, which asks the caller to decode the block whole.
    // An error from finish() below comes after the decoder is done, so rows may already have been
    // handed over.
    if (!decoded || !*decoded)
        return decoded;
    // The same room for padding after the rows as decoding the whole block allows.
    if (Status ended = inflater.finish(inflater.produced() / 8 + 64 * 1024); !ended)
        return ended.error();
    return true;
}

} // namespace parvello
