// The picture commands' dialogs as the user sees them: every control can be reached with the
// keyboard and carries a name for assistive tools, and each dialog is saved as a picture to look
// at.

#include "accessibility_check.h"
#include "editor/dialogs/convert_bw_dialog.h"
#include "editor/dialogs/effect_dialog.h"
#include "editor/dialogs/hidden_text_dialog.h"
#include "editor/dialogs/resize_dialog.h"
#include "editor/dialogs/rotate_dialog.h"
#include "editor/dialogs/scanner_dialog.h"
#include "editor/dialogs/zoom_properties_dialog.h"
#include "imaging/ops/effect_pages.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace parvello::test {
namespace {

// Both tests send dialogs through checkAndSave, which shows the dialog, has its controls checked
// and writes a PNG into PARVELLO_SCREENSHOT_DIR. The first takes six separate dialogs, filled with
// sample values where they need them; the second walks one EffectDialog through the pages of two
// sets. The pictures are compared with nothing here, so a picture fails a test only when it cannot
// be saved.
Picture colourful(int width, int height) {
    Picture picture(width, height);
    // Red grows to the right and green downwards, and blue flips between 0 and 200 in 16-pixel
    // squares. At width 320 the last column has red 319 * 255 / 320 = 254, so the casts to a byte
    // lose nothing.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 255 / width),
                              static_cast<std::uint8_t>(y * 255 / height),
                              static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) * 200)});
    return picture;
}

// Comparing with an empty list, rather than asking whether it is empty, makes a failure print the
// controls at fault.
void expectNamedAndReachable(QWidget* dialog, const char* name) {
    EXPECT_EQ(inaccessibleControls(dialog), std::vector<std::string>()) << name;
}

// Checked while shown, with the values the dialog shows.
void checkAndSave(QWidget* dialog, const std::string& file) {
    dialog->show();
    // Runs the event loop for 50 ms so that showing and layout are done before the controls are
    // checked and drawn.
    QTest::qWait(50);
    expectNamedAndReachable(dialog, file.c_str());
    std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    // The format follows from the ending of the file name, so callers must pass one, as in
    // "dialog-rotate.png".
    EXPECT_TRUE(dialog->grab().save(
        QString::fromStdString(std::string(PARVELLO_SCREENSHOT_DIR) + "/" + file)));
    dialog->hide();
}

TEST(ImageDialogsLook, SmallDialogsAreNamedReachableAndDrawn) {
    RotateDialog rotate;
    rotate.prepare(colourful(320, 200));
    rotate.Edit1->setText("30");
    ResizeDialog resize;
    resize.prepare("Resample", 320, 200);
    ConvertBWDialog convert;
    ZoomPropertiesDialog zoom;
    zoom.prepare(ResampleFilter::BSpline);
    // Three callables stand between the dialog and any picture: here the first answers 3742, the
    // second gives no bytes and the third drops what it gets.
    HiddenTextDialog hidden(HiddenTextAccess{[] { return 3742LL; },
                                             [] { return std::vector<std::uint8_t>(); },
                                             [](const std::vector<std::uint8_t>&) {}});
    ScannerDialog scanners({{"test:0", "Noname", "frontend-tester", "virtual device"}}, "test:0");
    const std::pair<QWidget*, const char*> dialogs[] = {
        {&rotate, "rotate"}, {&resize, "resize"},      {&convert, "convert-bw"},
        {&zoom, "zoom"},     {&hidden, "hidden-text"}, {&scanners, "scanner"}};
    for (const auto& [dialog, name] : dialogs)
        checkAndSave(dialog, std::string("dialog-") + name + ".png");
}

TEST(ImageDialogsLook, EffectPagesAreNamedReachableAndDrawn) {
    EffectDialog effects;
    // The same dialog is prepared twice, so the second set of pages also shows that it can be used
    // again.
    for (const std::uint16_t pages : {ColourAdjustPages, EffectsPages}) {
        effects.prepare(colourful(400, 300), pages);
        for (const EffectPage page : effects.shownPages()) {
            effects.showPage(page);
            // The status while the preview is computed is heard as what it says.
            EXPECT_EQ(labelsHidingTheirText(&effects), std::vector<std::string>());
            expectNamedAndReachable(effects.PageControl->currentWidget(), "effect page");
            // Waits up to five seconds so that the saved picture shows the finished preview. On a
            // timeout the test is marked failed but still saves the page.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !effects.previewPending(); }, 5000));
            checkAndSave(&effects,
                         "effects-" +
                             effects.PageControl->tabText(effects.PageControl->currentIndex())
                                 .toStdString() +
                             ".png");
        }
    }
}

} // namespace
} // namespace parvello::test
