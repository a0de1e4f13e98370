#pragma once

// The picture block of one slide in a presentation file: a JPEG file, or a BMP file compressed
// as one zlib stream.

#include "imaging/codec.h"
#include "imaging/codecs/jpeg_frame_size.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstddef>
#include <functional>

namespace parvello {

enum class BlockFormat : bool { CompressedBmp, Jpeg };

inline constexpr int SlideJpegQuality = 50;

// Bounds what one compressed block may inflate to, whatever its BMP header claims.
inline constexpr std::size_t MaxInflatedBlock = 512u * 1024 * 1024;

// The block for a picture: a baseline JPEG at the slide quality, or a 24-bit BMP (1-bit for a
// black-and-white picture) deflated by libdeflate at BlockDeflateLevel, a zlib stream like any
// other. `out` is replaced; its buffer is reused. Part of parvello_core, not of the reading
// library: it needs the general encoders.
Status encodePictureBlock(const Picture& picture, BlockFormat format, Bytes& out);

// libdeflate's level for compressed blocks (1 to 12). On screenshot slides level 4 takes a
// quarter of the processor time of zlib's default level for the same size (0.2 % larger);
// libdeflate's own levels 5 to 7 are slower and give larger blocks (bench/README.md).
inline constexpr int BlockDeflateLevel = 4;

// Whether a block begins as its format requires: a JPEG start-of-image marker, or a zlib header.
// Checks only the first bytes, so a reader can refuse a mislabelled block without decoding it.
inline constexpr std::size_t BlockSignatureSize = 3;
Status checkBlockSignature(ByteView head, BlockFormat format);

// The picture in a block. The content must be of the format the slide's flag names. `scratch`
// holds the inflated BMP and is reused between calls.
Result<Picture> decodePictureBlock(ByteView block, BlockFormat format, Bytes& scratch,
                                   const DecodeOptions& options = {});

// The size of the picture in a block as its own header declares it, without decoding the pixels:
// the JPEG frame header, or the BMP info header at the start of the zlib stream. This is the size
// decoding gives, which is what every reader goes by, whatever the slide record says.
Result<FrameSize> pictureBlockSize(ByteView block, BlockFormat format);

// Reads `count` bytes of a stored block from `offset` on.
using BlockPieceReader =
    std::function<Status(std::size_t offset, std::uint8_t* out, std::size_t count)>;

// The picture of a compressed block handed to `rows` as it is inflated, a piece at a time, so that
// neither the inflated BMP nor the picture is ever held whole. false when the BMP must be decoded
// whole (see decodeBmpInStoredOrder).
Result<bool> decodeCompressedBmpInStoredOrder(std::size_t blockSize,
                                              const BlockPieceReader& readBlock,
                                              const DecodeOptions& options,
                                              PlacedRowReceiver& rows);

// zlib's default level, which presentation files use.
inline constexpr int DefaultDeflateLevel = -1;

// Compresses `data` as one zlib stream into `out`, at the default level unless told (1 is the
// fastest, 9 the smallest).
Status deflateBlock(ByteView data, Bytes& out, int level = DefaultDeflateLevel);

// Inflates one zlib stream holding a BMP file into `out`. The output may not grow past the size
// the BMP's own header implies (nor past MaxInflatedBlock), so a small block cannot make the
// reader allocate without bound.
Status inflateBmpBlock(ByteView data, Bytes& out);

} // namespace parvello
