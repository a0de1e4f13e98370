/*
 * Checks how values travel between the settings file, the designer's controls and back. The
 * general sections are read when the window is created and written when it is destroyed, while the
 * TfrmDesign section is applied each time the window is shown and can also be written while it
 * lives. The first call that reaches for the window creates it, so a test writes its file before
 * that call. To see what the window stores at its end, a test closes it and then reads the keys.
 */
#include "designer/colour_button.h"
#include "designer/designer_tray.h"
#include "designer/options_page.h"
#include "designer/radio_group.h"
#include "designer_fixture.h"
#include "settings/designer_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <fstream>

namespace parvello::test {
namespace {

class DesignerSettingsTest : public DesignerTest {
protected:
    // Replaces the whole file, so a key that isn't in `text` is gone afterwards.
    void writeFile(const std::string& text) { std::ofstream(dir / "parvello.ini") << text; }
    // The fallback text tells a key that is absent from one stored with an empty value, such as
    // Opendir after a run that opened nothing.
    std::string read(const char* section, const char* key) {
        return settings.readString(section, key, "<missing>");
    }
};

TEST_F(DesignerSettingsTest, WithoutASettingsFileTheDefaultsApply) {
    // This first lookup creates the window, with no settings file in the folder yet.
    EXPECT_EQ(child<QSpinBox>("SpinEdit1")->value(), 100);
    EXPECT_EQ(child<QSpinBox>("maxw")->value(), 800);
    EXPECT_EQ(child<QSpinBox>("maxh")->value(), 600);
    EXPECT_TRUE(child<QCheckBox>("cbxshrink")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbxjpg")->isChecked());
    EXPECT_EQ(child<RadioGroup>("rdcapt")->itemIndex(), 3);
    EXPECT_EQ(child<ColourButton>("ColorBtn1")->activeColour(), colours::BtnFace);

    closeDesigner();
    EXPECT_EQ(read("Files", "Opendir"), "");
    EXPECT_EQ(read("Colors", "Background"), "clBtnFace");
    EXPECT_EQ(read("Presentation", "Duration"), "100");
    EXPECT_EQ(read("Presentation", "MaxWidth"), "800");
    EXPECT_EQ(read("Capture", "Tool"), "3");
    EXPECT_EQ(read("Startup", "show"), "<missing>") << "the designer leaves the notice's key alone";
    EXPECT_EQ(read("TfrmDesign", "spcol_Value"), "<missing>")
        << "a run that never showed the window keeps no placement";
}

TEST_F(DesignerSettingsTest, ValuesAreReadAtCreationAndWrittenAtTheEnd) {
    // Some values are unusual on purpose. Shrink=2 must count as checked, MaxHeight=5000 is cut to
    // the control's limit of 2000, and MaxWidth=0x400 is read as hexadecimal, giving 1024.
    writeFile("[Files]\nOpendir=/srv/shows\nSavedir=/srv/out\n"
              "[Colors]\nBackground=clWhite\n"
              "[Presentation]\nDuration=250\nSaveasjpeg=1\nShrink=2\nMaxHeight=5000\n"
              "MaxWidth=0x400\n"
              "[Capture]\nTool=1\nStepsTarget=2\n");
    EXPECT_EQ(child<QSpinBox>("SpinEdit1")->value(), 250);
    EXPECT_EQ(child<QComboBox>("cbsteps")->currentIndex(), 2);
    EXPECT_TRUE(child<QCheckBox>("cbxjpg")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("cbxshrink")->isChecked());
    EXPECT_EQ(child<QSpinBox>("maxh")->value(), 2000);
    EXPECT_EQ(child<QSpinBox>("maxw")->value(), 1024);
    EXPECT_EQ(child<RadioGroup>("rdcapt")->itemIndex(), 1);
    EXPECT_EQ(child<ColourButton>("ColorBtn1")->activeColour(), colours::White);
    // One stored colour has to reach three places: the button, the view's background and the
    // settings used for added slides.
    EXPECT_EQ(mv()->backgroundColour(), QColor(Qt::white));
    EXPECT_EQ(designer().addSlideSettings().background, (Rgb{255, 255, 255}));

    // Three controls change and the others keep what was read, so the file must end up with new
    // and untouched values side by side.
    child<QSpinBox>("maxw")->setValue(640);
    child<QCheckBox>("cbxshrink")->setChecked(false);
    child<QComboBox>("cbsteps")->setCurrentIndex(1);
    closeDesigner();
    EXPECT_EQ(read("Capture", "StepsTarget"), "1");
    EXPECT_EQ(read("Files", "Opendir"), "/srv/shows");
    EXPECT_EQ(read("Presentation", "Shrink"), "0");
    EXPECT_EQ(read("Presentation", "MaxWidth"), "640");
    // The limited value is written back, not the 5000 that the file held.
    EXPECT_EQ(read("Presentation", "MaxHeight"), "2000");
    EXPECT_EQ(read("Presentation", "Saveasjpeg"), "1");
    EXPECT_EQ(read("Colors", "Background"), "clWhite");
}

TEST_F(DesignerSettingsTest, TheCaptureDelayIsKeptAndCountsDownInTheTrayHintAndOnScreen) {
    writeFile("[Capture]\nDelay=4\n");
    auto* delay = child<QSpinBox>("spdelay");
    EXPECT_EQ(delay->value(), 4);
    EXPECT_EQ(delay->maximum(), 10);
    EXPECT_EQ(delay->accessibleName(), "Capture delay (seconds)");

    auto* tray = designer().findChild<DesignerTray*>();
    ASSERT_NE(tray, nullptr);
    designer().showCaptureCountdown(3);
    EXPECT_EQ(tray->RxTrayIcon1->toolTip(), "Parvello: capture in 3 s");
    // The badge is a top-level window of its own, so it is looked up by object name among the
    // application's windows.
    QWidget* badge = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "CountdownBadge")
            badge = window;
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->accessibleName(), "Capture in 3 seconds");
    // The countdown has to be visible without taking the activation away from another window.
    EXPECT_FALSE(badge->isActiveWindow());
    designer().showCaptureCountdown(1);
    EXPECT_EQ(badge->accessibleName(), "Capture in 1 second");
    // Zero ends the countdown: the tray hint returns to its resting text and the badge is hidden.
    // The pointer found above is used again, so the badge must outlive the countdown.
    designer().showCaptureCountdown(0);
    EXPECT_EQ(tray->RxTrayIcon1->toolTip(), "Parvello ");
    EXPECT_FALSE(badge->isVisible());

    delay->setValue(7);
    closeDesigner();
    EXPECT_EQ(read("Capture", "Delay"), "7");
}

TEST_F(DesignerSettingsTest, ValuesThatDoNotConvertGiveTheDefaults) {
    // Colour names need their prefix: "clWhite" is accepted in an earlier test, while "white"
    // falls back to the default. "soon" isn't a number, so the duration becomes 100. Shrink=2 does
    // convert, and is stored as 1 because only the checked state is kept.
    writeFile("[Colors]\nBackground=white\n[Presentation]\nDuration=soon\nShrink=2\n");
    EXPECT_EQ(child<ColourButton>("ColorBtn1")->activeColour(), colours::BtnFace);
    EXPECT_EQ(child<QSpinBox>("SpinEdit1")->value(), 100);
    closeDesigner();
    EXPECT_EQ(read("Presentation", "Shrink"), "1");
}

TEST_F(DesignerSettingsTest, ChosenBackgroundColourReachesTheViewAndTheFile) {
    dialogs.colour = QColor(0, 0, 255);
    // The menu entry asks for a colour through the scripted dialogs, which answer with the blue
    // set above.
    for (QAction* action : child<ColourButton>("ColorBtn1")->menu()->actions())
        if (action->text() == "&Other colors...")
            action->trigger();
    EXPECT_EQ(mv()->backgroundColour(), QColor(0, 0, 255));
    closeDesigner();
    // A colour that has a name is stored under that name rather than as a number.
    EXPECT_EQ(read("Colors", "Background"), "clBlue");
}

TEST_F(DesignerSettingsTest, StoredValuesComeBackEveryTimeTheWindowIsShown) {
    writeFile("[TfrmDesign]\nspcol_Value=4\nrdfit_ItemIndex=1\nSpinEdit1_Value=700\n");
    QSpinBox* columns = child<QSpinBox>("spcol");
    EXPECT_EQ(columns->value(), 1) << "values come back when the window is shown, not before";
    designer().show();
    EXPECT_EQ(columns->value(), 4);
    EXPECT_EQ(child<RadioGroup>("rdfit")->itemIndex(), 1);
    EXPECT_EQ(child<QSpinBox>("SpinEdit1")->value(), 700);

    columns->setValue(9);
    designer().close(); // without a notification area this asks, and the answer is no
    designer().hide();
    // Written after the window is hidden, so it replaces whatever the window stored before. The 5
    // can then only come from reading the file on the next show, since the control held 9.
    writeFile("[TfrmDesign]\nspcol_Value=5\nrdfit_ItemIndex=1\nSpinEdit1_Value=700\n");
    designer().show();
    EXPECT_EQ(columns->value(), 5) << "showing reads the file again";

    columns->setValue(6);
    designer().setGeometry(100, 120, 600, 620);
    closeDesigner();
    EXPECT_EQ(read("TfrmDesign", "spcol_Value"), "6");
    // The order is left, top, right, bottom, with the last two inclusive: 100 + 600 - 1 = 699 and
    // 120 + 620 - 1 = 739.
    EXPECT_EQ(read("TfrmDesign", "NormPos"), "100,120,699,739");
    EXPECT_EQ(read("TfrmDesign", "SpinEdit1_Value"), "700");
}

TEST_F(DesignerSettingsTest, ValuesSetWhileHiddenAreThereWhenTheWindowIsShown) {
    writeFile("[TfrmDesign]\nspleft_Value=1\nsptop_Value=2\nspwidth_Value=3\n"
              "spheight_Value=4\nSpinEdit1_Value=700\n");
    // The first show brings the stored values into the controls. The changes below are then made
    // while the window is hidden, and must win over those values.
    designer().show();
    designer().hide();
    // A capture made from the notification area remembers its area meanwhile.
    OptionsPage* options = designer().optionsPage();
    options->spleft->setValue(40);
    options->sptop->setValue(50);
    options->spwidth->setValue(320);
    options->spheight->setValue(200);
    child<QSpinBox>("SpinEdit1")->setValue(250);
    // Showing reads the file again, so the new values survive only if they were stored before
    // that. The last check reads the file while the window is still open, which rules out the
    // writing at its end.
    designer().show();
    EXPECT_EQ(options->spleft->value(), 40);
    EXPECT_EQ(options->sptop->value(), 50);
    EXPECT_EQ(options->spwidth->value(), 320);
    EXPECT_EQ(options->spheight->value(), 200);
    EXPECT_EQ(child<QSpinBox>("SpinEdit1")->value(), 250);
    EXPECT_EQ(read("TfrmDesign", "spwidth_Value"), "320");
}

TEST_F(DesignerSettingsTest, AValueChangingManyTimesIsWrittenOnceItRests) {
    designer().show();
    QSpinBox* duration = child<QSpinBox>("SpinEdit1");
    // No events are processed between the steps, so a write that waits for the value to rest can't
    // run before the loop is over.
    for (int value = 101; value <= 150; ++value)
        duration->setValue(value);
    EXPECT_NE(read("TfrmDesign", "SpinEdit1_Value"), "150") << "written at every step";
    // Waiting here runs the event loop, which lets the delayed write happen. The window stays
    // open, so the 150 doesn't come from closing it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return read("TfrmDesign", "SpinEdit1_Value") == "150"; }, 3000));
}

TEST_F(DesignerSettingsTest, PlacementComesBackWithTheWindowInsideTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The cases below place a window of 600 by 580, which a smaller screen couldn't hold together
    // with its frame.
    ASSERT_GE(area.width(), 700);
    ASSERT_GE(area.height(), 600);
    const auto placed = [&](const QRect& stored) {
        // QRect's right and bottom are inclusive, as the stored form is: a left of 20 with a width
        // of 600 is written as 619 on the right.
        writeFile("[TfrmDesign]\nNormPos=" + std::to_string(stored.left()) + "," +
                  std::to_string(stored.top()) + "," + std::to_string(stored.right()) + "," +
                  std::to_string(stored.bottom()) + "\n");
        // The placement is applied on showing, so a window still visible from the case before has
        // to be hidden first.
        designer().hide();
        designer().show();
        EXPECT_TRUE(area.contains(designer().frameGeometry()))
            << "frame " << designer().frameGeometry().x() << "," << designer().frameGeometry().y()
            << " " << designer().frameGeometry().width() << "x"
            << designer().frameGeometry().height();
        // The check above uses the frame, since title bar and borders must fit on the screen too.
        // The result leaves them out, because the stored rectangle describes the window without
        // its frame.
        return designer().geometry();
    };
    const QRect inside(area.left() + 20, area.top() + 30, 600, 580);
    EXPECT_EQ(placed(inside), inside);
    // Half off the right and bottom edges: pulled back in, size kept.
    EXPECT_EQ(placed(QRect(area.right() - 100, area.bottom() - 50, 600, 580)).size(),
              QSize(600, 580));
    // Larger than the screen and above its top: shrunk to it.
    const QRect large =
        placed(QRect(area.left() - 40, area.top() - 500, area.width() + 100, area.height() + 80));
    // The frame takes its share of the screen, so the inner size may fall up to 60 pixels short in
    // each direction.
    EXPECT_GE(large.width(), area.width() - 60);
    EXPECT_GE(large.height(), area.height() - 60);
    // On a monitor that is gone: brought onto the primary one.
    placed(QRect(area.right() + 5000, area.top(), 600, 580));
}

} // namespace
} // namespace parvello::test
