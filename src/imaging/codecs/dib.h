#pragma once

// Device-independent bitmaps: the info header, colour table and pixels that BMP files, icons
// and cursors share.

#include "imaging/codec.h"

#include <cstddef>
#include <cstdint>

namespace parvello::codecs {

enum class DibKind {
    File, // the bitmap of a BMP file
    Icon, // an icon or cursor image: twice the height, the colours followed by a mask
};

// Info header sizes that Windows and OS/2 bitmaps use.
bool knownDibHeaderSize(std::uint32_t size);

// `data` begins at the info header; `pixelOffset` counts from there to the pixels, and 0 means
// that they follow the colour table. Transparent icon pixels come out white. With `file`, the
// bitmap of a BMP file is read from it a row at a time, and `data` need only hold the beginning
// of the file from the info header on (the headers and the colour table).
Result<Picture> decodeDib(ByteView data, std::size_t pixelOffset, DibKind kind,
                          const DecodeOptions& options, FilePieces* file = nullptr);

// The bitmap of a BMP file whose pixels arrive through `read` in the order stored; `head` holds
// the file from the info header up to the first pixel. See decodeBmpInStoredOrder.
Result<bool> decodeDibInStoredOrder(ByteView head,
                                    const std::function<bool(std::uint8_t*, std::size_t)>& read,
                                    const DecodeOptions& options, PlacedRowReceiver& rows);

} // namespace parvello::codecs
