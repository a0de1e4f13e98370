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

} // namespace parvello::codecs
