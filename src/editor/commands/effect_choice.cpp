/*
 * Runs the one effect that the choice's page names, passing it only that page's parameters. The
 * first overload writes into a picture the caller supplies and lets the caller say whether the
 * spectrum is already computed; the second wraps it with a fresh picture and a fresh analysis.
 * Rotation and the FFT analysis are the steps whose failure is passed on.
 */
#include "editor/commands/effect_choice.h"

namespace parvello {

Status runEffect(const EffectChoice& choice, const Picture& src, Picture& dst, FftFilter& fft,
                 bool analysed) {
    switch (choice.page) {
    case EffectPage::Contrast:
        adjustContrast(src, dst, choice.contrast);
        break;
    case EffectPage::Hsv:
        adjustHsv(src, dst, choice.hsv);
        break;
    case EffectPage::Hsl:
        adjustHsl(src, dst, choice.hsl);
        break;
    case EffectPage::Rgb:
        adjustRgb(src, dst, choice.rgb);
        break;
    case EffectPage::Equalization:
        equalize(src, dst, choice.equalization);
        break;
    case EffectPage::UserFilter:
        applyUserFilter(src, dst, choice.userFilter);
        break;
    case EffectPage::BumpMap:
        applyBumpMap(src, dst, choice.bumpMap);
        break;
    case EffectPage::Lens:
        applyLens(src, dst, choice.lens);
        break;
    case EffectPage::Wave:
        applyWave(src, dst, choice.wave);
        break;
    case EffectPage::MorphFilters:
        applyMorphology(src, dst, choice.morph);
        break;
    case EffectPage::Rotate: {
        // Whole turns, such as 0, 360 or -720 degrees, are a plain copy, so the pixels are not
        // resampled and the size stays the same.
        if (choice.rotate.degrees % 360 == 0) {
            dst = src;
            break;
        }
        auto turned =
            rotate(src, choice.rotate.degrees,
                   choice.rotate.antialias ? Antialias::On : Antialias::Off, Rgb{255, 255, 255});
        if (!turned)
            return turned.error();
        dst = std::move(*turned);
        break;
    }
    case EffectPage::Fft:
        // When analysed is true, fft must still hold the analysis of this same src, since apply()
        // is given no source picture.
        if (!analysed) {
            const Status ready = fft.analyse(src);
            if (!ready)
                return ready;
        }
        fft.apply(choice.fft, dst);
        break;
    }
    return {};
}

Result<Picture> runEffect(const EffectChoice& choice, const Picture& src, FftFilter& fft) {
    Picture dst;
    const Status done = runEffect(choice, src, dst, fft, false);
    if (!done)
        return done.error();
    return dst;
}

} // namespace parvello
