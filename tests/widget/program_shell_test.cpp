/*
 * Checks the program's small windows: the startup notice, the about box and the picture window.
 * The two dialogs are run with exec(), which blocks, so a zero-delay timer queued beforehand
 * presses their buttons from inside the dialog's own event loop. The notice's choice is read back
 * from an ini file, and the picture window is given one readable and one broken file, all in
 * temporary directories.
 */
#include "app/ui/about_box.h"
#include "app/ui/picture_window.h"
#include "app/ui/startup_notice.h"
#include "imaging/codec.h"
#include "settings/designer_settings.h"
#include "settings/ini_file.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

TEST(StartupNotice, ShowsTheFourLinesExactly) {
    TempDir dir;
    IniFile settings(dir / "parvello.ini");
    StartupNotice notice(settings);
    EXPECT_EQ(notice.windowTitle(), "Parvello Start Up");
    // The comparison is exact, including the spaces before two of the line breaks.
    EXPECT_EQ(notice.findChild<QTextEdit*>()->toPlainText(),
              "The Parvello has been started.\n"
              "The program is running in the background on the \n"
              "taskbar. By clicking the following icon on the taskbar, \n"
              "Parvello can be called up.");
    EXPECT_EQ(notice.dontShowAgain()->text(), "Do not show this message again.");
    EXPECT_FALSE(notice.dontShowAgain()->isChecked());
    auto* ok = notice.findChild<QPushButton*>("OKBtn");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "Ok");
    EXPECT_TRUE(ok->isDefault());
}

TEST(StartupNotice, ClosingRemembersWhetherToShowItAgain) {
    TempDir dir;
    IniFile settings(dir / "parvello.ini");
    // Both values share one settings file, so the second round also shows that a stored "0" is
    // overwritten with "1".
    for (const bool tick : {true, false}) {
        StartupNotice notice(settings);
        QTimer::singleShot(0, &notice, [&] {
            notice.dontShowAgain()->setChecked(tick);
            notice.findChild<QPushButton*>("OKBtn")->click();
        });
        EXPECT_EQ(notice.exec(), QDialog::Accepted);
        EXPECT_EQ(readShowStartupNotice(settings), !tick);
        EXPECT_EQ(settings.readString("Startup", "show", ""), tick ? "0" : "1");
    }
}

TEST(AboutBox, HasItsCaptionAndAnOkButton) {
    AboutBox about;
    EXPECT_EQ(about.windowTitle(), "About Parvello Show");
    // The click is what ends exec(); if no button carried this text, the test would hang rather
    // than fail.
    QTimer::singleShot(0, &about, [&] {
        for (QPushButton* button : about.findChildren<QPushButton*>())
            if (button->text() == "OK")
                button->click();
    });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST(PictureWindow, ShowsThePictureOrSaysWhyNot) {
    TempDir dir;
    ASSERT_TRUE(writePictureFile(dir / "sunset.png", Picture(40, 30)).ok());
    PictureWindow window;
    QString message;
    EXPECT_TRUE(window.open(QString::fromStdString((dir / "sunset.png").string()), message));
    EXPECT_TRUE(window.windowTitle().startsWith("sunset.png"));
    // The pixmap keeps the picture's own 40 x 30 pixels, unscaled.
    EXPECT_EQ(window.findChild<QLabel*>("ImageEnView1")->pixmap().size(), QSize(40, 30));

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the window opens the file.
    std::ofstream(dir / "broken.png") << "not a picture";
    PictureWindow broken;
    EXPECT_FALSE(broken.open(QString::fromStdString((dir / "broken.png").string()), message));
    EXPECT_TRUE(message.contains("broken.png")) << message.toStdString();
}

} // namespace
} // namespace parvello::test
