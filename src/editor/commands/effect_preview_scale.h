#pragma once

// The effect dialog shows a big picture whole, shrunk to fit its views, and computes the preview
// on that shrunk copy rather than on the picture: a preview then costs the same for any picture
// size. Sizes the effects take in pixels (lens, wave, morphology window, FFT regions) are carried
// over to the shrunk copy, so that the preview looks like the result shrunk the same way.

#include "editor/commands/effect_choice.h"
#include "imaging/picture.h"

namespace parvello {

struct PreviewPicture {
    Picture picture;
    // The shrunk copy's size over the picture's: 1 when the picture fits as it is.
    double scale = 1;
};

// `src` shrunk to fit width x height with its proportions (each side at least one pixel), or an
// unshrunk copy when it fits already.
PreviewPicture shrinkForPreview(const Picture& src, int width, int height);

// The choice as it applies to the shrunk copy `shown` of a picture of fullWidth x fullHeight.
EffectChoice choiceForPreview(const EffectChoice& choice, int fullWidth, int fullHeight,
                              const PreviewPicture& shown);

// FFT regions drawn on the spectrum of the shrunk copy, as regions of the whole picture's
// spectrum: both keep the lowest frequencies in their middle, so a region keeps its frequencies.
std::vector<PixelArea> regionsOfWholePicture(const std::vector<PixelArea>& regions, int fullWidth,
                                             int fullHeight, int shownWidth, int shownHeight);

// The preview of `choice` on the shrunk copy into `dst`, as runEffect() (the FFT page analyses
// `shown` unless `analysed`).
Status runPreviewEffect(const EffectChoice& choice, int fullWidth, int fullHeight,
                        const PreviewPicture& shown, Picture& dst, FftFilter& fft, bool analysed);

} // namespace parvello
