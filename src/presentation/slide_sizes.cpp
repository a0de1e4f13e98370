#include "presentation/slide_sizes.h"

#include "imaging/ops/canvas.h"
#include "presentation/fit_rect.h"

#include <algorithm>

namespace parvello {

// The size a thumbnail is scaled to for a slide of fullWidth x fullHeight, or nothing when the
// slide fits the thumbnail box and is shown in it unscaled.
std::optional<FrameSize> scaledThumbnailSize(int thumbnailWidth, int thumbnailHeight, int fullWidth,
                                             int fullHeight) {
    const int tw = std::max(thumbnailWidth, 1);
    const int th = std::max(thumbnailHeight, 1);
    if (tw >= fullWidth && th >= fullHeight)
        return std::nullopt;
    // Both boxes have positive sides, so the fit succeeds and rounds up to at least 1.
    const Result<Rect> fitted =
        FitRect(pictureRect(tw, th), pictureRect(fullWidth, fullHeight), Centre::Yes);
    const int fw = fitted ? fitted->width() : tw;
    const int fh = fitted ? fitted->height() : th;
    return FrameSize{std::max(fw, 1), std::max(fh, 1)};
}

// The slide shown unscaled in the middle of a thumbnail-sized field of the background.
Picture framedThumbnail(const Picture& full, int thumbnailWidth, int thumbnailHeight,
                        Rgb background) {
    const int tw = std::max(thumbnailWidth, 1);
    const int th = std::max(thumbnailHeight, 1);
    Picture thumbnail(tw, th);
    thumbnail.fill(background);
    drawPicture(thumbnail, full, (tw - full.width()) / 2, (th - full.height()) / 2);
    return thumbnail;
}

// The slide size for a picture of width x height: nothing when it is not shrunk, else the size
// it is shrunk to or why it cannot be.
std::optional<Result<FrameSize>> shrunkSize(int width, int height,
                                            const AddSlideSettings& settings) {
    if (!settings.shrink || (settings.maxWidth >= width && settings.maxHeight >= height))
        return std::nullopt;
    const Result<Rect> fitted = FitRect(pictureRect(settings.maxWidth, settings.maxHeight),
                                        pictureRect(width, height), Centre::Yes);
    if (!fitted)
        return Result<FrameSize>{
            Error{"Cannot shrink the picture to the slide size: " + fitted.error().message}};
    return Result<FrameSize>{
        FrameSize{std::max(fitted->width(), 1), std::max(fitted->height(), 1)}};
}

} // namespace parvello
