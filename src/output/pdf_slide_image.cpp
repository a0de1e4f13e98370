#include "output/pdf_slide_image.h"

#include "imaging/codecs/colour_index.h"
#include "presentation/picture_block.h"

namespace parvello {

namespace {

// zlib's fastest level: on screenshot slides it halves the brochure's processor time against the
// default level for about a tenth more bytes.
constexpr int PdfDeflateLevel = 1;

} // namespace

Result<PdfSlideImage> makePdfSlideImage(const Picture& picture, bool saveAsJpeg) {
    if (picture.isNull())
        return Error{"The slide has no picture"};
    PdfSlideImage image;
    image.width = picture.width();
    image.height = picture.height();
    if (saveAsJpeg) {
        image.kind = PdfImageKind::Jpeg;
        if (Status encoded = encodePictureBlock(picture, BlockFormat::Jpeg, image.data); !encoded)
            return encoded.error();
        return image;
    }
    if (auto indexed = codecs::indexColours(picture)) {
        image.kind = PdfImageKind::FlateIndexed;
        image.palette = std::move(indexed->palette);
        if (Status packed = deflateBlock(indexed->indices, image.data, PdfDeflateLevel); !packed)
            return packed.error();
        return image;
    }
    image.kind = PdfImageKind::FlateRgb;
    if (Status packed = deflateBlock(picture.bytes(), image.data, PdfDeflateLevel); !packed)
        return packed.error();
    return image;
}

} // namespace parvello
