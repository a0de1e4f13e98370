/*
 * Both size-changing functions check the requested size first and hand its error back before
 * resizeCanvas or resample is called, while clearing works in place and cannot fail.
 */
#include "imaging/ops/sizing.h"

#include "imaging/ops/canvas.h"
#include "imaging/ops/dialog_arithmetic.h"
#include "imaging/ops/picture_size_check.h"

namespace parvello {

Result<Picture> imageResize(const Picture& src, int width, int height, Rgb background) {
    if (Status ok = checkNewPictureSize(width, height); !ok)
        return ok.error();
    return resizeCanvas(src, width, height, background);
}

Result<Picture> resampleTo(const Picture& src, int width, int height, ResampleFilter filter) {
    if (src.isNull())
        return Error{"There is no picture to resample."};
    if (width == -1 && height == -1)
        return Error{"Give the width or the height."};
    // The unknown side scales with the known one: a 400 x 300 picture with height 150 gets width
    // 200. The floor of 1 keeps a very thin picture from rounding to 0.
    if (width == -1)
        width = std::max(1, proportionalSide(height, src.height(), src.width()));
    if (height == -1)
        height = std::max(1, proportionalSide(width, src.width(), src.height()));
    if (Status ok = checkNewPictureSize(width, height); !ok)
        return ok.error();
    return resample(src, width, height, filter);
}

void clearPicture(Picture& picture, Rgb background) {
    picture.fill(background);
}

} // namespace parvello
