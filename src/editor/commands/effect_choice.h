#pragma once

// An effect as the effect dialog's pages set it up, and running it on a picture. Kept apart from
// the dialog so the preview thread, the final apply and the benchmarks run the same code.

#include "imaging/ops/colour_adjust.h"
#include "imaging/ops/convolution.h"
#include "imaging/ops/distortions.h"
#include "imaging/ops/effect_pages.h"
#include "imaging/ops/fft_filter.h"
#include "imaging/ops/morphology.h"
#include "imaging/ops/rotate.h"
#include "imaging/picture.h"
#include "imaging/result.h"

namespace parvello {

struct EffectRotateParams {
    int degrees = 0; // counter-clockwise
    bool antialias = true;
};

struct EffectChoice {
    EffectPage page = EffectPage::Contrast;
    ContrastParams contrast;
    HsvParams hsv;
    HslParams hsl;
    RgbParams rgb;
    EqualizationParams equalization;
    FftParams fft;
    UserFilterParams userFilter;
    BumpMapParams bumpMap;
    LensParams lens;
    WaveParams wave;
    MorphParams morph;
    EffectRotateParams rotate;
};

// The effect of the chosen page on `src` into `dst` (reused between calls). The FFT page uses
// `fft`, analysing `src` only when `analysed` is false (a preview analyses once per picture).
// "Rotate" may change the size; every other page keeps it. Fails only when memory for the
// result cannot be had.
Status runEffect(const EffectChoice& choice, const Picture& src, Picture& dst, FftFilter& fft,
                 bool analysed);

// The same into a new picture, analysing for the FFT page first.
Result<Picture> runEffect(const EffectChoice& choice, const Picture& src, FftFilter& fft);

} // namespace parvello
