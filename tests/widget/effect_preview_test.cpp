// The effect dialog on pictures larger than its views: the picture is shown whole, shrunk to fit,
// and the preview computed on that shrunk copy looks like the full-size result shrunk alike.

#include "editor/commands/effect_choice.h"
#include "editor/commands/effect_preview_scale.h"
#include "editor/dialogs/effect_dialog.h"
#include "editor/dialogs/spectrum_view.h"
#include "imaging/ops/effect_pages.h"
#include "imaging/ops/resample.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

// Smooth colours with some edges, like a photo: enough detail for every effect to show, and no
// finer than a shrunk copy can carry.
Picture photoLike(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool block = (x / 150 + y / 150) % 3 == 0;
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(128 + 100 * std::sin(x / 57.0)),
                              static_cast<std::uint8_t>(128 + 90 * std::cos(y / 41.0 + x / 300.0)),
                              static_cast<std::uint8_t>(block ? 220 : 40 + (x + y) % 512 / 4)});
        }
    return picture;
}

// The mean difference of the channels over the picture, 0 to 255.
double meanDifference(const Picture& a, const Picture& b) {
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(a.row(y)[x] - b.row(y)[x]);
    return static_cast<double>(sum) / (3.0 * a.width() * a.height());
}

TEST(EffectPreviewScale, APreviewLooksLikeTheResultShrunkAlike) {
    const Picture picture = photoLike(1200, 800);
    const PreviewPicture shown = shrinkForPreview(picture, 300, 240);
    ASSERT_EQ(shown.picture.width(), 300);
    ASSERT_EQ(shown.picture.height(), 200);
    EXPECT_DOUBLE_EQ(shown.scale, 0.25);

    EffectChoice choice;
    choice.contrast = {40, 10};
    choice.hsv = {60, 20, -10};
    choice.hsl = {-40, 10, 20};
    choice.rgb = {30, -20, 50};
    choice.equalization = {20, 230};
    choice.userFilter = {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0};
    choice.bumpMap = {135, 45, 3};
    choice.lens = {500, 300, 240, 3.0};
    choice.wave = {24, 160, 30, false};
    choice.morph = {MorphOperation::Dilate, 9};
    choice.rotate = {30, true};
    // Removes the low frequencies around the middle, but not the very middle.
    choice.fft = {{{580, 390, 12, 6}}, FftRegionMode::Remove};
    // The mean difference allowed, in levels of 255: what shrinking before or after an effect
    // that moves or mixes pixels may change, with room to spare.
    const struct {
        EffectPage page;
        double tolerance;
    } cases[] = {
        {EffectPage::Contrast, 1.5},   {EffectPage::Hsv, 1.5},        {EffectPage::Hsl, 1.5},
        {EffectPage::Rgb, 1.5},        {EffectPage::Equalization, 2}, {EffectPage::UserFilter, 2},
        {EffectPage::BumpMap, 6},      {EffectPage::Lens, 4},         {EffectPage::Wave, 4},
        {EffectPage::MorphFilters, 4}, {EffectPage::Rotate, 4},       {EffectPage::Fft, 4},
    };
    for (const auto& c : cases) {
        choice.page = c.page;
        FftFilter fft;
        auto full = runEffect(choice, picture, fft);
        ASSERT_TRUE(full.ok());
        Picture preview;
        FftFilter previewFft;
        ASSERT_TRUE(runPreviewEffect(choice, picture.width(), picture.height(), shown, preview,
                                     previewFft, false)
                        .ok());
        // The preview is the whole result at the preview's scale.
        EXPECT_NEAR(preview.width(), full->width() * shown.scale, 1) << int(c.page);
        EXPECT_NEAR(preview.height(), full->height() * shown.scale, 1) << int(c.page);
        const Picture reference =
            resample(*full, preview.width(), preview.height(), ResampleFilter::Triangle);
        const double difference = meanDifference(preview, reference);
        EXPECT_LE(difference, c.tolerance) << "page " << int(c.page);
        // And where the effect shows at this scale, the preview shows it.
        if (preview.width() == shown.picture.width() &&
            preview.height() == shown.picture.height() &&
            meanDifference(shown.picture, reference) > c.tolerance) {
            EXPECT_LT(difference, meanDifference(shown.picture, reference)) << int(c.page);
        }
    }
}

TEST(EffectPreviewScale, APictureThatFitsIsPreviewedAsItIs) {
    const Picture picture = photoLike(200, 150);
    const PreviewPicture shown = shrinkForPreview(picture, 300, 240);
    EXPECT_EQ(shown.scale, 1);
    EffectChoice choice;
    choice.page = EffectPage::Wave;
    FftFilter fft, previewFft;
    Picture preview;
    ASSERT_TRUE(runPreviewEffect(choice, 200, 150, shown, preview, previewFft, false).ok());
    EXPECT_EQ(preview, *runEffect(choice, picture, fft));
}

TEST(EffectPreviewScale, RegionsKeepTheirFrequencies) {
    const std::vector<PixelArea> shown{{140, 90, 10, 6}};
    // The middle of a 1200 x 800 spectrum is (600, 400), of a 301 x 201 one (150, 100).
    const auto whole = regionsOfWholePicture(shown, 1200, 800, 301, 201);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], (PixelArea{590, 390, 10, 6}));
}

TEST(EffectDialogOnABigPicture, ShowsThePictureWholeAndPreviewsItShrunk) {
    const Picture picture = photoLike(1800, 1200);
    EffectDialog dialog;
    dialog.prepare(picture, ColourAdjustPages);
    dialog.show();
    const PreviewPicture& shown = dialog.shown();
    ASSERT_LT(shown.scale, 1);
    // The whole picture, its proportions kept, within the views.
    auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("PreviewView"));
    ASSERT_NE(area, nullptr);
    EXPECT_LE(shown.picture.width(), area->maximumViewportSize().width());
    EXPECT_LE(shown.picture.height(), area->maximumViewportSize().height());
    EXPECT_NEAR(shown.picture.width() / shown.scale, 1800, 1 / shown.scale);
    EXPECT_NEAR(shown.picture.height() / shown.scale, 1200, 1 / shown.scale);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

    dialog.showPage(EffectPage::Contrast);
    dialog.PageControl->currentWidget()->findChild<QSpinBox*>()->setValue(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.previewPending(); }, 5000));
    EffectChoice choice = dialog.choice();
    FftFilter fft;
    EXPECT_EQ(dialog.preview(), *runEffect(choice, shown.picture, fft));
    // What OK applies is the choice for the whole picture.
    EXPECT_EQ(dialog.source(), picture);

    // A region drawn on the shrunk spectrum is the same frequencies of the whole picture.
    dialog.showPage(EffectPage::Fft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.previewPending(); }, 5000));
    const int w = shown.picture.width();
    const int h = shown.picture.height();
    dialog.spectrum->addRegion({w / 2 + 5, h / 2 + 3, 4, 2});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.previewPending(); }, 5000));
    choice = dialog.choice();
    ASSERT_EQ(choice.fft.regions.size(), 1u);
    EXPECT_EQ(choice.fft.regions[0], (PixelArea{900 + 5, 600 + 3, 4, 2}));
}

} // namespace
} // namespace parvello::test
