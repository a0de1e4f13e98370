// Making picture blocks needs the general encoders, which readers of presentations do without.

#include "presentation/picture_block.h"

namespace parvello {

Status encodePictureBlock(const Picture& picture, BlockFormat format, Bytes& out) {
    if (format == BlockFormat::Jpeg) {
        EncodeOptions options;
        options.jpegQuality = SlideJpegQuality;
        // JPEG blocks are always colour (YCbCr), also for a black-and-white slide.
        auto jpeg = picture.isMono() ? encodePicture(picture.toRgb24(), ImageFormat::Jpeg, options)
                                     : encodePicture(picture, ImageFormat::Jpeg, options);
        if (!jpeg)
            return jpeg.error();
        out = std::move(*jpeg);
        return {};
    }
    auto bmp = encodePicture(picture, ImageFormat::Bmp);
    if (!bmp)
        return bmp.error();
    return deflateBlock(*bmp, out);
}

} // namespace parvello
