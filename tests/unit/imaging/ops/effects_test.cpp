/*
 * Checks the picture effects: colour adjustments, a 3 x 3 filter, distortions, morphology and the
 * Fourier filter. Effects are wrapped as named functions from a source to an output picture, so
 * general rules run over a whole list: flat stays flat, neutral settings change nothing, and black
 * and white or empty input comes back as it was. Later tests pin single effects to small pictures
 * whose results can be worked out by hand.
 */
#include "imaging/ops/colour_adjust.h"
#include "imaging/ops/convolution.h"
#include "imaging/ops/distortions.h"
#include "imaging/ops/fft_filter.h"
#include "imaging/ops/morphology.h"
#include "test_pictures.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace parvello {
namespace {

using Effect = std::function<void(const Picture&, Picture&)>;

// The name appears in failure messages and also lets a test leave out the Fourier entries by their
// prefix.
struct NamedEffect {
    std::string name;
    Effect run;
};

// Gives the two-step filter the shape of the other effects. The picture must be analysed before
// the filter is applied; if that fails, the function returns with the output untouched.
void fftEffect(const Picture& src, Picture& dst, const FftParams& params) {
    FftFilter filter;
    ASSERT_TRUE(filter.analyse(src).ok());
    filter.apply(params, dst);
}

// Every effect with settings far from neutral.
std::vector<NamedEffect> strongEffects() {
    // The list serves both the flat colour and the unchanged picture tests, so an effect added
    // here must meet both rules.
    return {
        {"contrast",
         [](auto& s, auto& d) {
             adjustContrast(s, d, {60, -20});
         }},
        {"contrast down",
         [](auto& s, auto& d) {
             adjustContrast(s, d, {-70, 10});
         }},
        {"hsv",
         [](auto& s, auto& d) {
             adjustHsv(s, d, {90, 30, -20});
         }},
        {"hsl",
         [](auto& s, auto& d) {
             adjustHsl(s, d, {-120, -40, 25});
         }},
        {"rgb",
         [](auto& s, auto& d) {
             adjustRgb(s, d, {40, -90, 255});
         }},
        {"equalize",
         [](auto& s, auto& d) {
             equalize(s, d, {10, 240});
         }},
        {"user filter",
         [](auto& s, auto& d) {
             // The weights sum to 9 - 8 = 1, so a flat area keeps its value apart from the bias of
             // 5.
             applyUserFilter(s, d, {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 5});
         }},
        {"user blur",
         [](auto& s, auto& d) {
             // The weights sum to 16 and are divided by 16, so a flat area keeps its value.
             applyUserFilter(s, d, {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0});
         }},
        {"bump map",
         [](auto& s, auto& d) {
             applyBumpMap(s, d, {30, 40, 12});
         }},
        {"lens",
         [](auto& s, auto& d) {
             // With its middle at (5, 6) and radius 7 the lens reaches past the left and top edges
             // of the 16 x 13 test picture.
             applyLens(s, d, {5, 6, 7, 4.5});
         }},
        {"wave",
         [](auto& s, auto& d) {
             applyWave(s, d, {3, 5, 45, false});
         }},
        {"wave reflective",
         [](auto& s, auto& d) {
             applyWave(s, d, {9, 4, 0, true});
         }},
        {"erode",
         [](auto& s, auto& d) {
             applyMorphology(s, d, {MorphOperation::Erode, 5});
         }},
        {"dilate",
         [](auto& s, auto& d) {
             applyMorphology(s, d, {MorphOperation::Dilate, 3});
         }},
        {"open",
         [](auto& s, auto& d) {
             applyMorphology(s, d, {MorphOperation::Open, 7});
         }},
        {"close",
         [](auto& s, auto& d) {
             // An even size has no middle pixel, unlike the sizes 3, 5 and 7 used above.
             applyMorphology(s, d, {MorphOperation::Close, 4});
         }},
        {"fft remove",
         [](auto& s, auto& d) {
             // The rectangle is left, top, width and height. It covers a corner of the 16 x 13
             // spectrum and misses the middle, where the mean colour sits.
             fftEffect(s, d, {{{0, 0, 5, 5}}, FftRegionMode::Remove});
         }},
        {"fft keep",
         [](auto& s, auto& d) {
             // Columns 6 to 9 and rows 5 to 8 include the middle, so the mean colour survives.
             fftEffect(s, d, {{{6, 5, 4, 4}}, FftRegionMode::Keep});
         }},
    };
}

TEST(EffectsTest, AFlatColourStaysFlatUnderEveryEffect) {
    for (const Rgb colour :
         {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{200, 40, 90}, Rgb{7, 128, 250}}) {
        const Picture src = test::flat(16, 13, colour);
        for (const NamedEffect& effect : strongEffects()) {
            // The output starts empty, so the effect itself has to give it the source's size.
            Picture dst;
            effect.run(src, dst);
            ASSERT_EQ(dst.width(), 16) << effect.name;
            ASSERT_EQ(dst.height(), 13) << effect.name;
            // Only flatness is required, since many of these settings change the colour. An effect
            // that took pixels beyond the edge as black would show up as a border.
            EXPECT_TRUE(test::isFlat(dst)) << effect.name << " on " << int(colour.r);
        }
    }
}

TEST(EffectsTest, NeutralSettingsGiveThePictureBack) {
    // Both sides are prime, so the Fourier filter must also give back exact bytes for sizes that
    // are not powers of two.
    const Picture src = test::noise(23, 17);
    const std::vector<NamedEffect> neutral = {
        {"contrast", [](auto& s, auto& d) { adjustContrast(s, d, {}); }},
        {"hsv", [](auto& s, auto& d) { adjustHsv(s, d, {}); }},
        {"hsl", [](auto& s, auto& d) { adjustHsl(s, d, {}); }},
        {"rgb", [](auto& s, auto& d) { adjustRgb(s, d, {}); }},
        {"user filter", [](auto& s, auto& d) { applyUserFilter(s, d, {}); }},
        {"lens",
         [](auto& s, auto& d) {
             // Magnification 1 and radius 0 leave nothing to distort, and the middle lies outside
             // the picture.
             applyLens(s, d, {-1, -1, 0, 1.0});
         }},
        {"wave",
         [](auto& s, auto& d) {
             applyWave(s, d, {0, 10, 0, false});
         }},
        {"fft", [](auto& s, auto& d) { fftEffect(s, d, {}); }},
    };
    for (const NamedEffect& effect : neutral) {
        Picture dst;
        effect.run(src, dst);
        EXPECT_EQ(dst, src) << effect.name;
    }
}

TEST(EffectsTest, BlackAndWhiteAndEmptyPicturesComeBackUnchanged) {
    Picture mono(13, 5, PixelFormat::Mono1);
    mono.setBit(4, 2, true);
    for (const Picture& src : {mono, Picture()})
        for (const NamedEffect& effect : strongEffects()) {
            if (effect.name.starts_with("fft"))
                continue; // the transform takes black and white as grey, and refuses no pixels
            // The output begins as a different picture, so an effect that merely returned without
            // copying the source would fail.
            Picture dst = test::numbered(3, 3);
            effect.run(src, dst);
            EXPECT_EQ(dst, src) << effect.name;
        }
}

TEST(EffectsTest, TheSameOutputPictureIsReused) {
    const Picture src = test::noise(40, 30);
    Picture dst;
    applyMorphology(src, dst, {MorphOperation::Dilate, 3});
    // Taken after the first call has sized the output. The second call has the same size and must
    // write into the same memory rather than allocate anew.
    const std::uint8_t* buffer = dst.bytes().data();
    applyMorphology(src, dst, {MorphOperation::Erode, 3});
    EXPECT_EQ(dst.bytes().data(), buffer);
}

TEST(EffectsTest, ColourAdjustmentsMoveColoursAsTheirSettingsSay) {
    struct Case {
        std::string name;
        Rgb in, out;
        Effect run;
    };
    // Expected values follow from the settings: adding -20, 100 and 10 to (10, 200, 90) gives -10,
    // 300 and 100, clamped to 0, 255 and 100. Removing the saturation in HSV keeps the largest
    // channel, so pure red becomes white, and a hue of 0 turned by -120 wraps round to blue.
    const Case cases[] = {
        {"contrast -100 is mid-grey",
         {10, 200, 90},
         {128, 128, 128},
         [](auto& s, auto& d) {
             adjustContrast(s, d, {-100, 0});
         }},
        {"brightness 100 is white",
         {10, 200, 90},
         {255, 255, 255},
         [](auto& s, auto& d) {
             adjustContrast(s, d, {0, 100});
         }},
        {"rgb adds and clamps",
         {10, 200, 90},
         {0, 255, 100},
         [](auto& s, auto& d) {
             adjustRgb(s, d, {-20, 100, 10});
         }},
        {"hue +120 turns red green",
         {255, 0, 0},
         {0, 255, 0},
         [](auto& s, auto& d) {
             adjustHsv(s, d, {120, 0, 0});
         }},
        {"saturation -100 is grey",
         {255, 0, 0},
         {255, 255, 255},
         [](auto& s, auto& d) {
             adjustHsv(s, d, {0, -100, 0});
         }},
        {"hsl hue -120 turns red blue",
         {255, 0, 0},
         {0, 0, 255},
         [](auto& s, auto& d) {
             adjustHsl(s, d, {-120, 0, 0});
         }},
        {"lightness +100 is white",
         {30, 60, 90},
         {255, 255, 255},
         [](auto& s, auto& d) {
             adjustHsl(s, d, {0, 0, 100});
         }},
        {"bias",
         {10, 200, 90},
         {30, 220, 110},
         [](auto& s, auto& d) {
             applyUserFilter(s, d, {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 20});
         }},
    };
    for (const Case& c : cases) {
        Picture dst;
        c.run(test::flat(3, 3, c.in), dst);
        // The middle of the 3 x 3 picture has all eight neighbours, so edge handling does not
        // affect the result.
        EXPECT_EQ(dst.pixel(1, 1), c.out) << c.name;
    }
}

TEST(EffectsTest, EqualizationSpreadsTwoValuesOverTheRange) {
    Picture src = test::flat(4, 2, {50, 50, 50});
    for (int x = 0; x < 4; ++x)
        src.setPixel(x, 1, {60, 60, 60});
    Picture dst;
    // Each value fills half the picture. Mapping by the share of pixels at or below a value would
    // put 50 at mid-range; the lowest value must land on 0 instead.
    equalize(src, dst, {});
    EXPECT_EQ(dst.pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(dst.pixel(0, 1), (Rgb{255, 255, 255}));
}

TEST(EffectsTest, MorphologyGrowsAndShrinksLightAreas) {
    Picture dot = test::flat(9, 9, {0, 0, 0});
    dot.setPixel(4, 4, {255, 255, 255});
    Picture dst;
    // Size 3 reaches one pixel to each side, so the dot becomes the 3 x 3 block from 3 to 5.
    applyMorphology(dot, dst, {MorphOperation::Dilate, 3});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(dst.pixel(x, y).r, std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1 ? 255 : 0);
    applyMorphology(dot, dst, {MorphOperation::Erode, 3});
    EXPECT_TRUE(test::isFlat(dst));
    // Opening erodes first, which removes the dot, and the dilation that follows has nothing left
    // to grow.
    applyMorphology(dot, dst, {MorphOperation::Open, 3});
    EXPECT_TRUE(test::isFlat(dst));
    Picture square = test::flat(9, 9, {0, 0, 0});
    for (int y = 2; y < 7; ++y)
        for (int x = 2; x < 7; ++x)
            square.setPixel(x, y, {255, 255, 255});
    // The square from 2 to 6 shrinks to 3 to 5 and grows back to exactly 2 to 6.
    applyMorphology(square, dst, {MorphOperation::Open, 3});
    EXPECT_EQ(dst, square);
    Picture hole = square;
    hole.setPixel(4, 4, {0, 0, 0});
    // Closing dilates first, which fills the hole and widens the square to 1 to 7; the erosion
    // then brings the border back to 2 to 6.
    applyMorphology(hole, dst, {MorphOperation::Close, 3});
    EXPECT_EQ(dst, square);
}

TEST(EffectsTest, LensMagnifiesTheMiddleAndLeavesTheOutsideAlone) {
    const Picture src = test::numbered(21, 21);
    Picture dst;
    // Middle (10, 10), radius 8, magnification 3. Pixel (20, 10) is 10 away and so outside; at 4
    // away the source offset is 4 / 3 = 1.33, which rounds to 1.
    applyLens(src, dst, {10, 10, 8, 3.0});
    EXPECT_EQ(dst.pixel(0, 0), src.pixel(0, 0));
    EXPECT_EQ(dst.pixel(20, 10), src.pixel(20, 10));
    // Four pixels right of the middle shows what lies one pixel right of it.
    EXPECT_EQ(dst.pixel(14, 10), src.pixel(11, 10));
}

TEST(EffectsTest, FftKeepingOnlyTheMiddleGivesTheMeanColour) {
    // Even squares are (100, 100, 100) and odd ones (200, 20, 60), half the pixels each, so the
    // mean is (150, 60, 80).
    Picture src = test::flat(8, 6, {100, 100, 100});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2)
                src.setPixel(x, y, {200, 20, 60});
    FftFilter filter;
    ASSERT_TRUE(filter.analyse(src).ok());
    const Picture& spectrum = filter.spectrum();
    ASSERT_EQ(spectrum.width(), 8);
    ASSERT_EQ(spectrum.height(), 6);
    // The mean sits at width / 2, height / 2 and is the strongest term here, shown as white.
    EXPECT_EQ(spectrum.pixel(4, 3), (Rgb{255, 255, 255}));
    Picture dst;
    // One analysis serves both calls to apply; only the region mode changes.
    filter.apply({{{4, 3, 1, 1}}, FftRegionMode::Keep}, dst);
    EXPECT_TRUE(test::isFlat(dst));
    EXPECT_EQ(dst.pixel(0, 0), (Rgb{150, 60, 80}));
    // Removing the middle leaves the checkerboard around a mean of zero.
    filter.apply({{{4, 3, 1, 1}}, FftRegionMode::Remove}, dst);
    // The odd square minus the mean is (50, -40, -20) and the even one (-50, 40, 20); negative
    // values are clamped to 0.
    EXPECT_EQ(dst.pixel(1, 0), (Rgb{50, 0, 0}));
    EXPECT_EQ(dst.pixel(0, 0), (Rgb{0, 40, 20}));
}

} // namespace
} // namespace parvello
