#pragma once

// A slide's picture made ready for the brochure: the bytes of one PDF image object, encoded in
// full on a worker thread so that the document is only assembled on the calling thread.

#include "imaging/codec.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <vector>

namespace parvello {

enum class PdfImageKind {
    Jpeg,         // a baseline JPEG file, embedded unchanged (DCTDecode, DeviceRGB)
    FlateRgb,     // zlib-compressed rows of 8-bit R, G, B (FlateDecode, DeviceRGB)
    FlateIndexed, // zlib-compressed rows of 8-bit palette indices (FlateDecode, Indexed)
};

struct PdfSlideImage {
    PdfImageKind kind = PdfImageKind::Jpeg;
    int width = 0;
    int height = 0;
    Bytes data;
    std::vector<Rgb> palette; // FlateIndexed only, at most 256 colours
};

// A slide saved as JPEG gets a fresh baseline JPEG at the slide quality of its full-size
// picture; any other slide keeps its exact pixels, as palette indices when it has at most 256
// colours (as compressed slides do) and as RGB otherwise.
Result<PdfSlideImage> makePdfSlideImage(const Picture& picture, bool saveAsJpeg);

} // namespace parvello
