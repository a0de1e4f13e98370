/*
 * Makes a small copy of a picture for the effect preview and converts pixel-based parameters
 * between the two sizes. shrinkForPreview() yields the copy with its scale, choiceForPreview()
 * multiplies lengths by that scale, and runPreviewEffect() runs the converted choice on the copy.
 * FFT regions are shifted instead of scaled, in one direction for the preview and in the other for
 * the whole picture.
 */
#include "editor/commands/effect_preview_scale.h"

#include "imaging/ops/halve.h"
#include "imaging/ops/resample.h"

#include <algorithm>
#include <cmath>

namespace parvello {

namespace {

int scaled(int pixels, double scale) {
    return static_cast<int>(std::lround(pixels * scale));
}

std::vector<PixelArea> moveRegions(const std::vector<PixelArea>& regions, int dx, int dy) {
    std::vector<PixelArea> moved;
    moved.reserve(regions.size());
    for (const PixelArea& r : regions)
        moved.push_back({r.x + dx, r.y + dy, r.width, r.height});
    return moved;
}

} // namespace

PreviewPicture shrinkForPreview(const Picture& src, int width, int height) {
    PreviewPicture out;
    if (src.isNull() || (src.width() <= width && src.height() <= height)) {
        out.picture = src;
        return out;
    }
    // The smaller ratio wins so both sides fit, and the limits are raised to 1 so a view without
    // size still gives a positive scale.
    const double scale = std::min(static_cast<double>(std::max(1, width)) / src.width(),
                                  static_cast<double>(std::max(1, height)) / src.height());
    const int w = std::max(1, scaled(src.width(), scale));
    const int h = std::max(1, scaled(src.height(), scale));
    // Halving first reads every pixel once, cheaply; the last step filters to the exact size.
    Picture halved;
    const Picture* from = &src;
    // Stops while the source is still at least twice the target on both sides. From 4000 x 3000 to
    // 400 x 300 it halves to 2000 x 1500 and 1000 x 750, then leaves the rest to resample().
    while (from->width() / 2 >= 2 * w && from->height() / 2 >= 2 * h) {
        halved = halvePicture(*from);
        from = &halved;
    }
    out.picture = resample(*from, w, h, ResampleFilter::Triangle);
    // Taken from the rounded width, so it describes the copy as made and can differ slightly from
    // the scale computed above.
    out.scale = static_cast<double>(w) / src.width();
    return out;
}

std::vector<PixelArea> regionsOfWholePicture(const std::vector<PixelArea>& regions, int fullWidth,
                                             int fullHeight, int shownWidth, int shownHeight) {
    // Moves the middle of the small spectrum onto the middle of the large one: 1000 wide against
    // 250 gives a shift of 500 - 125 = 375. choiceForPreview() applies the opposite shift.
    return moveRegions(regions, fullWidth / 2 - shownWidth / 2, fullHeight / 2 - shownHeight / 2);
}

EffectChoice choiceForPreview(const EffectChoice& choice, int fullWidth, int fullHeight,
                              const PreviewPicture& shown) {
    if (shown.scale == 1)
        return choice;
    const double s = shown.scale;
    EffectChoice out = choice;
    // Negative centres pass through unscaled, as does a radius of zero or less below.
    if (out.lens.centreX >= 0)
        out.lens.centreX = scaled(out.lens.centreX, s);
    if (out.lens.centreY >= 0)
        out.lens.centreY = scaled(out.lens.centreY, s);
    if (out.lens.radius > 0)
        out.lens.radius = std::max(1, scaled(out.lens.radius, s));
    out.bumpMap.pixelSize = s;
    out.wave.amplitude = scaled(out.wave.amplitude, s);
    out.wave.wavelength = std::max(1, scaled(out.wave.wavelength, s));
    // Scales the half width so the window stays odd. A window of 9 at scale 0.5 has half width 4,
    // which becomes 2 and gives 5; at 0.1 it rounds to 0 and gives 1, which runPreviewEffect()
    // treats as no effect.
    out.morph.windowSize = 2 * scaled(std::clamp(choice.morph.windowSize, 3, 15) / 2, s) + 1;
    const int shownWidth = shown.picture.width();
    const int shownHeight = shown.picture.height();
    out.fft.regions = moveRegions(choice.fft.regions, shownWidth / 2 - fullWidth / 2,
                                  shownHeight / 2 - fullHeight / 2);
    return out;
}

Status runPreviewEffect(const EffectChoice& choice, int fullWidth, int fullHeight,
                        const PreviewPicture& shown, Picture& dst, FftFilter& fft, bool analysed) {
    const EffectChoice scaledChoice = choiceForPreview(choice, fullWidth, fullHeight, shown);
    // A morphology window that shrinks below a pixel of the copy changes nothing there.
    if (scaledChoice.page == EffectPage::MorphFilters && scaledChoice.morph.windowSize < 3) {
        dst = shown.picture;
        return {};
    }
    return runEffect(scaledChoice, shown.picture, dst, fft, analysed);
}

} // namespace parvello
