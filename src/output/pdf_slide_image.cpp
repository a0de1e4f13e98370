#include "output/pdf_slide_image.h"

#include "imaging/codecs/colour_index.h"
#include "presentation/core/picture_block.h"

namespace parvello {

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
        if (Status packed = deflateBlock(indexed->indices, image.data); !packed)
            return packed.error();
        return image;
    }
    image.kind = PdfImageKind::FlateRgb;
    if (Status packed = deflateBlock(picture.bytes(), image.data); !packed)
        return packed.error();
    return image;
}

} // namespace parvello
