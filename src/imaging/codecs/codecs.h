#pragma once

// The codec table entries, one per format; each lives in its own file in this folder.

#include "imaging/codec.h"

namespace parvello::codecs {

extern const Codec bmpCodec;
extern const Codec jpegCodec;
extern const Codec pngCodec;
extern const Codec gifCodec;
extern const Codec tiffCodec;
extern const Codec icoCodec;
extern const Codec curCodec;
extern const Codec tgaCodec;
extern const Codec pnmCodec;
extern const Codec pcxCodec;

// PNG, TIFF and BMP read from a file a piece at a time, so that a picture whose rows go to
// DecodeOptions::rows is never held in any form.
Result<Picture> decodeBmpPieces(FilePieces& file, const DecodeOptions& options);
Result<Picture> decodePngPieces(FilePieces& file, const DecodeOptions& options);
Result<Picture> decodeTiffPieces(FilePieces& file, const DecodeOptions& options);

// A PNG file through libpng alone, without the one-shot decoder in front; what the one-shot
// decoder is measured and checked against.
Result<Picture> decodePngWithLibpng(ByteView data, const DecodeOptions& options);

} // namespace parvello::codecs
