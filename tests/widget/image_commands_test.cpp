// The editor's picture commands run through their menu items and buttons, with their dialogs
// answered as a user would, on Qt's offscreen platform.

#include "editor/commands/effect_choice.h"
#include "editor/commands/image_commands.h"
#include "editor/dialogs/convert_bw_dialog.h"
#include "editor/dialogs/effect_dialog.h"
#include "editor/dialogs/hidden_text_dialog.h"
#include "editor/dialogs/resize_dialog.h"
#include "editor/dialogs/rotate_dialog.h"
#include "editor/dialogs/spectrum_view.h"
#include "editor/dialogs/zoom_properties_dialog.h"
#include "editor/editor_window.h"
#include "editor/picture_view.h"
#include "editor_fakes.h"
#include "imaging/codec.h"
#include "imaging/ops/colour_count.h"
#include "imaging/ops/effect_pages.h"
#include "imaging/ops/rotate.h"
#include "platform/sane/scanner.h"
#include "settings/ini_file.h"
#include "settings/scanner_choice.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>

namespace parvello::test {
namespace {

// 7 and 5 are odd, so x * 7 and y * 5 cut to eight bits do not repeat within 256 columns or rows.
// No two pixels of such a picture share a colour, and a flip, turn or shift by one pixel shows in
// a comparison. Red wraps first at x = 37, where 259 becomes 3.
Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                              static_cast<std::uint8_t>((x + y) * 3)});
    return picture;
}

// Without a format even a grey or black picture is stored as 24-bit colour. Tests of one-bit
// pictures have to pass Mono1, since some commands behave differently for them.
Picture solid(int width, int height, Rgb colour, PixelFormat format = PixelFormat::Rgb24) {
    Picture picture(width, height, format);
    picture.fill(colour);
    return picture;
}

// A scanner that hands out one picture, or says it has none.
class FakeScanner : public Scanner {
public:
    // The two devices differ only in their id, so the id alone tells whether the user's choice was
    // kept or the first device was taken.
    Result<std::vector<ScannerDevice>> devices() override {
        return std::vector<ScannerDevice>{{"test:0", "Noname", "frontend-tester", "virtual"},
                                          {"test:1", "Noname", "frontend-tester", "virtual"}};
    }
    // The device is noted before anything can fail, so a scan that ends in an error is recorded
    // too. After the delay come the two ways to fail, in this order: no scanner, then a progress
    // callback that returns false, which counts as a cancelled scan.
    Result<Picture> acquire(const std::string& device, const ScanOptions&,
                            const ScanProgress& progress) override {
        devicesAsked.push_back(device);
        // Blocks the thread that called acquire. The window can only stay alive during a long
        // delay if the scan is called from a thread other than the interface's.
        std::this_thread::sleep_for(delay);
        if (!available)
            return Error{std::string(NoScannerMessage)};
        if (!progress(50, 100))
            return Error{std::string(ScanCancelledMessage)};
        // 64 x 48 is the size of no picture loaded by the scan tests, so a width of 64 proves that
        // the scan replaced the picture.
        return solid(64, 48, {10, 20, 30});
    }
    bool available = true;
    std::chrono::milliseconds delay{0};
    std::vector<std::string> devicesAsked;
};

// Gives each test a fresh editor window with faked services around it, while the command dialogs
// are the real ones. A test loads a picture, queues an answer with whenDialogShows, triggers the
// menu action and then looks at the document and at what the fakes recorded. The answer has to be
// queued first, because trigger() does not return while a modal dialog is open.
class ImageCommandsTest : public ::testing::Test {
protected:
    ImageCommandsTest() {
        window = std::make_unique<EditorWindow>(
            EditorServices{settings, dialogs, peripherals, &scanner});
        window->resize(789, 564);
        window->show();
    }
    // Opens the picture from a file, as at start: no undo step, nothing selected.
    void load(const Picture& picture) {
        // Going through a file makes the picture count as freshly opened, so loops can call this
        // again and start without the undo steps of the case before. A failed ASSERT leaves only
        // this helper, not the test that called it.
        const auto file = dir / "picture.bmp";
        ASSERT_TRUE(writePictureFile(file, picture).ok());
        window->openStartupFile(QString::fromStdString(file.string()));
        window->view()->setSelection(std::nullopt);
        ASSERT_EQ(window->document().picture(), picture);
    }
    QAction* action(const char* name) {
        // ASSERT needs a function that returns nothing, so a wrong name is reported with EXPECT,
        // and the null pointer still goes back to the caller.
        auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    const Picture& picture() { return window->document().picture(); }
    ImageCommands& commands() { return window->imageCommands(); }
    QProgressBar* progress() { return window->findChild<QProgressBar*>("ProgressBar1"); }

    // Runs `answer` on the next modal dialog once it is up, as a user would fill it in.
    static void whenDialogShows(std::function<void(QWidget*)> answer) {
        // The timer fires inside the event loop that the modal dialog runs, which is how the
        // answer gets its turn while trigger() is still waiting. The answer has to close the
        // dialog before it ends, or trigger() never returns. If no dialog comes up, the timer goes
        // on polling and answers the next one that does.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                // Stopped before the answer runs, because answers may wait in an event loop of
                // their own, where a running timer would start the same answer again. The timer is
                // inside its own signal here, so it is deleted later rather than at once.
                poll->stop();
                poll->deleteLater();
                answer(dialog);
            }
        });
        poll->start();
    }
    static void click(QWidget* dialog, const char* name) {
        // Looks the button up by object name, not by its caption. Qt ignores click() on a disabled
        // button, so a dialog that stays open may mean that the button was not enabled.
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // Has to stay above settings, whose file path is built from it: members are initialised in the
    // order they are declared.
    TempDir dir;
    IniFile settings{dir / "parvello.ini"};
    FakeEditorDialogs dialogs;
    FakePeripherals peripherals;
    FakeScanner scanner;
    // Declared last and so destroyed first, while the scanner it was given a pointer to and the
    // other services still exist.
    std::unique_ptr<EditorWindow> window;
};

TEST_F(ImageCommandsTest, CommandsWithoutDialogsChangeThePictureInOneUndoStep) {
    const Picture start = gradient(6, 4);
    // The pixel looked at lies off the middle, so a missed flip shows. In the 6 x 4 picture a
    // vertical flip brings row 3 - 2 = 1 to row 2, and a horizontal one column 5 - 1 = 4 to column
    // 1. The quarter turns swap the sides, and their top left pixel comes from the top right or
    // the bottom left corner.
    const struct {
        const char* command;
        int width, height;
        int x, y;
        Rgb expected;
    } cases[] = {
        {"Negative1", 6, 4, 1, 2, {255 - 7, 255 - 10, 255 - 9}},
        {"Grayscale1", 6, 4, 1, 2, {9, 9, 9}}, // (21 * 7 + 71 * 10 + 8 * 9) div 100
        {"Verticalflip1", 6, 4, 1, 2, start.pixel(1, 1)},
        {"Horizontalflip1", 6, 4, 1, 2, start.pixel(4, 2)},
        {"rotAction", 4, 6, 0, 0, start.pixel(5, 0)},  // counter-clockwise
        {"rotcAction", 4, 6, 0, 0, start.pixel(0, 3)}, // clockwise
        {"Clear1", 6, 4, 1, 2, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        load(start);
        action(c.command)->trigger();
        EXPECT_EQ(picture().width(), c.width) << c.command;
        EXPECT_EQ(picture().height(), c.height) << c.command;
        EXPECT_EQ(picture().pixel(c.x, c.y), c.expected) << c.command;
        EXPECT_TRUE(window->document().canUndo()) << c.command;
        // A single undo has to bring back the whole picture and leave nothing more to undo. A
        // command that stored two steps would fail one of these checks.
        action("Undo1")->trigger();
        EXPECT_EQ(picture(), start) << c.command;
        EXPECT_FALSE(window->document().canUndo()) << c.command << ": one step only";
    }
}

TEST_F(ImageCommandsTest, AFullPictureStoreKeepsUndoStepsInMemoryAndSaysSoOnce) {
    const Picture start = gradient(60, 40);
    load(start);
    // Set only after load, which writes the picture to a file itself and, with 60 x 40 x 3 = 7200
    // bytes of pixels, needs more room than the undo steps are given here.
    const FileSizeLimit full(512);
    // Two negatives and two vertical flips cancel each other in this order as well, so the picture
    // equals the start even before any undo. That the four steps were really kept shows only in
    // canUndo(), which turns false after the fourth undo.
    for (const char* command : {"Negative1", "Verticalflip1", "Negative1", "Verticalflip1"})
        action(command)->trigger();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().contains("kept in memory"))
        << dialogs.messages.front().toStdString();
    EXPECT_EQ(picture(), start);
    for (int step = 0; step < 4; ++step)
        action("Undo1")->trigger();
    EXPECT_EQ(picture(), start);
    EXPECT_FALSE(window->document().canUndo());
    // Undoing from memory adds no message: the count is still the one from before the undo steps.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(ImageCommandsTest, NegativeWorksOnTheSelectionOnly) {
    load(solid(10, 10, {0, 0, 0}));
    // The rectangle is left, top, width and height, so it covers columns and rows 2 to 4. Pixel 3,
    // 3 is inside and 0, 0 outside.
    window->view()->setSelection(PixelRect{2, 2, 3, 3});
    action("Negative1")->trigger();
    EXPECT_EQ(picture().pixel(3, 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture().pixel(0, 0), (Rgb{0, 0, 0}));
}

TEST_F(ImageCommandsTest, CommandsThatDoNotSuitBlackAndWhiteLeaveNoStep) {
    // No dialog answer is queued here. ColorAdjust1 and Effects1 have to turn a one-bit picture
    // down before their dialog opens, or the test would wait in it for good.
    for (const char* command : {"Grayscale1", "ColorAdjust1", "Effects1"}) {
        load(solid(8, 8, {255, 255, 255}, PixelFormat::Mono1));
        action(command)->trigger();
        EXPECT_FALSE(window->document().canUndo()) << command;
        EXPECT_TRUE(picture().isMono()) << command;
    }
    // The counterpart: negative and quarter turn do work on one-bit pictures, and the turn must
    // not change them to colour.
    load(solid(8, 8, {255, 255, 255}, PixelFormat::Mono1));
    action("Negative1")->trigger();
    EXPECT_EQ(picture().pixel(0, 0), (Rgb{0, 0, 0}));
    action("rotAction")->trigger();
    EXPECT_TRUE(picture().isMono());
}

TEST_F(ImageCommandsTest, RemoveNoiseClearsSpecksOfBothColoursAndKeepsTheProgressBar) {
    // White paper on the left with a black speck, black on the right with a white speck.
    Picture paper = solid(40, 20, {255, 255, 255}, PixelFormat::Mono1);
    // In a one-bit picture a set bit is white. Clearing columns 20 to 39 makes the right half
    // black, so the border to check afterwards lies between columns 19 and 20.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            paper.setBit(x, y, false);
    paper.setBit(10, 10, false);
    paper.setBit(30, 10, true);
    load(paper);
    // A value other than 0 is needed to tell a bar left alone from one that was reset, which is
    // what other commands do to it.
    progress()->setValue(40);
    action("RemoveNoise1")->trigger();
    EXPECT_TRUE(picture().bit(10, 10)) << "the black speck is gone";
    EXPECT_FALSE(picture().bit(30, 10)) << "the white speck is gone";
    EXPECT_TRUE(picture().bit(19, 10));
    EXPECT_FALSE(picture().bit(20, 10)) << "the halves stay as they were";
    EXPECT_EQ(progress()->value(), 40);
    // Qt keeps override cursors on a stack. A null pointer means that a busy cursor set by the
    // command was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImageCommandsTest, ReduceColorsAsksForTheCount) {
    // Two colours give a one-bit picture, while 16 and 256 stay in colour. The last case types a
    // usable number but cancels, so neither the format nor the undo list may change.
    const struct {
        const char* typed;
        bool confirm;
        bool mono;
        bool changed;
    } cases[] = {
        {"16", true, false, true},
        {"256", true, false, true},
        {"2", true, true, true},
        {"16", false, false, false},
    };
    for (const auto& c : cases) {
        // 40 x 40 pixels of the gradient are 1600 different colours, more than the largest count
        // allowed, so even 256 has something to reduce.
        load(gradient(40, 40));
        progress()->setValue(30);
        whenDialogShows([&c](QWidget* dialog) {
            auto* prompt = qobject_cast<QInputDialog*>(dialog);
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->windowTitle(), "Reduce Colors");
            EXPECT_EQ(prompt->labelText(), "Insert colors of image:");
            EXPECT_EQ(prompt->textValue(), "256");
            prompt->setTextValue(QString::fromLatin1(c.typed));
            c.confirm ? prompt->accept() : prompt->reject();
        });
        action("Reducecolors1")->trigger();
        EXPECT_EQ(picture().isMono(), c.mono) << c.typed;
        EXPECT_EQ(window->document().canUndo(), c.changed) << c.typed;
        if (c.changed && !c.mono) {
            // The count typed is an upper limit: a reduced picture may use fewer colours, never
            // more.
            EXPECT_LE(countColours(picture()), static_cast<std::size_t>(atoi(c.typed)));
        }
        // The bar started at 30 and has to end at 0 in every case, the cancelled one included.
        EXPECT_EQ(progress()->value(), 0);
    }
}

TEST_F(ImageCommandsTest, ConvertToBlackAndWhiteKeepsTheDialogsChoices) {
    // Dark grey (luminance 100) on the left, light grey (200) on the right.
    Picture greys = solid(16, 16, {100, 100, 100});
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            greys.setPixel(x, y, {200, 200, 200});
    load(greys);
    // As the dialog first opens: threshold 128, ready to be typed over, "Auto" up.
    whenDialogShows([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Convert to Black/White");
        auto* bw = static_cast<ConvertBWDialog*>(dialog);
        EXPECT_TRUE(bw->GroupBox1->isEnabled());
        EXPECT_EQ(bw->Edit1->text(), "128");
        EXPECT_EQ(dialog->focusWidget(), bw->Edit1);
        // Clicked twice, "Auto" is up again when the dialog is confirmed, so the conversion uses
        // the 128 in the field and not a threshold worked out from the picture.
        bw->SpeedButton1->click();
        EXPECT_FALSE(bw->Edit1->isEnabled()) << "Auto down disables the value";
        bw->SpeedButton1->click();
        EXPECT_TRUE(bw->Edit1->isEnabled());
        click(dialog, "Button1");
    });
    action("ConverttoBW1")->trigger();
    ASSERT_TRUE(picture().isMono());
    EXPECT_FALSE(picture().bit(3, 3));
    EXPECT_TRUE(picture().bit(12, 3));

    // Ordered on mid-grey: half the pixels white, in a regular pattern.
    load(solid(16, 16, {128, 128, 128}));
    whenDialogShows([](QWidget* dialog) {
        auto* bw = static_cast<ConvertBWDialog*>(dialog);
        bw->ordered->click();
        EXPECT_FALSE(bw->GroupBox1->isEnabled());
        click(dialog, "Button1");
    });
    action("ConverttoBW1")->trigger();
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            white += picture().bit(x, y);
    // 128 is half of the 16 x 16 = 256 pixels. A plain threshold would have made this even grey
    // all black or all white.
    EXPECT_EQ(white, 128);

    // The next opening still says "Ordered"; Cancel changes nothing but resets the bar.
    load(solid(16, 16, {128, 128, 128}));
    progress()->setValue(50);
    // The choice of "Ordered" was kept when the dialog before was confirmed. This time it is
    // cancelled, so the picture has to stay in colour although the bar still goes back to 0.
    whenDialogShows([](QWidget* dialog) {
        EXPECT_TRUE(static_cast<ConvertBWDialog*>(dialog)->ordered->isChecked());
        click(dialog, "Button2");
    });
    action("ConverttoBW1")->trigger();
    EXPECT_FALSE(picture().isMono());
    EXPECT_EQ(progress()->value(), 0);
}

TEST_F(ImageCommandsTest, ResizeKeepsProportionsAndRefusesSizesThatDoNotFit) {
    load(solid(400, 300, {0, 0, 255}));
    whenDialogShows([](QWidget* dialog) {
        auto* resize = static_cast<ResizeDialog*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Resize");
        EXPECT_EQ(resize->Edit1->text(), "400");
        EXPECT_EQ(resize->Edit2->text(), "300");
        EXPECT_EQ(resize->ComboBox1->currentText(), "None");
        // Typed key by key, as a user would, so the height follows each digit and ends at 200 *
        // 300 / 400 = 150. The width set below goes the same way: 500 gives 375.
        resize->Edit1->clear();
        QTest::keyClicks(resize->Edit1, "200");
        EXPECT_EQ(resize->Edit2->text(), "150");
        resize->Edit1->setText("500");
        click(dialog, "Button1");
    });
    action("Resize1")->trigger();
    EXPECT_EQ(picture().width(), 500);
    EXPECT_EQ(picture().height(), 375);
    EXPECT_EQ(picture().pixel(10, 10), (Rgb{0, 0, 255}));
    // Lies outside the old 400 x 300 area. Resize without a filter does not stretch the picture:
    // the old pixels stay where they were and the new area is white.
    EXPECT_EQ(picture().pixel(450, 350), (Rgb{255, 255, 255}));

    // Sizes the fields take but no picture can have: the message names the limit they break.
    whenDialogShows([](QWidget* dialog) {
        auto* resize = static_cast<ResizeDialog*>(dialog);
        // 20000 x 15000 is 300000000 pixels, over the limit of 268435456, though each side is
        // below 32768. Both fields are in range, so the dialog closes and the command reports the
        // size. Unchecking the box is what the next dialog looks for.
        resize->CheckBox1->setChecked(false);
        resize->Edit1->setText("20000");
        resize->Edit2->setText("15000");
        click(dialog, "Button1");
    });
    action("Resample1")->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("at most 268435456 pixels"))
        << dialogs.errors[0].toStdString();
    EXPECT_FALSE(dialogs.errors[0].contains("largest side")) << "both sides are allowed";
    EXPECT_EQ(picture().width(), 500);

    // Unchecked "Aspect ratio" is kept; the sizes start again from the picture.
    whenDialogShows([](QWidget* dialog) {
        auto* resize = static_cast<ResizeDialog*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Resample");
        EXPECT_FALSE(resize->CheckBox1->isChecked());
        EXPECT_EQ(resize->Edit1->text(), "500");
        // With the proportions kept, a width of 50 would not go with a height of 20 for a 500 x
        // 375 picture. Both numbers can stand only because the box is still unchecked.
        resize->Edit1->setText("50");
        resize->Edit2->setText("20");
        resize->ComboBox1->setCurrentText("Lanczos3");
        click(dialog, "Button1");
    });
    action("Resample1")->trigger();
    EXPECT_EQ(picture().width(), 50);
    EXPECT_EQ(picture().height(), 20);
}

TEST_F(ImageCommandsTest, RotatePreviewTurnsTheUnturnedPicture) {
    load(gradient(40, 20));
    whenDialogShows([](QWidget* dialog) {
        auto* rotate = static_cast<RotateDialog*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Rotate preview");
        EXPECT_EQ(rotate->Edit1->text(), "0");
        EXPECT_EQ(rotate->preview().width(), RotateDialog::PreviewWidth);
        // Each click adds one degree, and the preview follows. By the time 90 is entered it has
        // been at 1 and 2, so a preview that turned its own last result would have reached 1 + 2 +
        // 90 = 93 degrees.
        rotate->up->click();
        rotate->up->click();
        EXPECT_EQ(rotate->Edit1->text(), "2");
        rotate->Edit1->setText("90");
        const Picture turnedOnce = rotate->preview();
        rotate->Edit1->setText("90");
        EXPECT_EQ(rotate->preview(), turnedOnce) << "never turned twice";
        EXPECT_EQ(turnedOnce.width(), 114);
        click(dialog, "Button1");
    });
    action("Rotate1")->trigger();
    EXPECT_EQ(picture().width(), 20);
    EXPECT_EQ(picture().height(), 40);

    // Unlike the black and white dialog, this one does not remember its last value: it opens at 0
    // again, although 90 was just confirmed.
    whenDialogShows([](QWidget* dialog) {
        EXPECT_EQ(static_cast<RotateDialog*>(dialog)->Edit1->text(), "0");
        click(dialog, "Button2");
    });
    action("Rotate1")->trigger();
    EXPECT_EQ(picture().width(), 20);
}

// Text that is no whole number in a field's range is refused with a message naming the field
// and its range; the dialog stays open and the picture stays as it was.
TEST_F(ImageCommandsTest, NumberFieldsRefuseWhatIsNoNumberInTheirRange) {
    // Returns the answer as a function, so that the table can hold it. It captures bare pointers,
    // which is enough because the arguments are string literals and outlive the table.
    const auto typeInto = [](const char* field, const char* text) {
        return [field, text](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
            ASSERT_NE(edit, nullptr) << field;
            edit->setText(QString::fromLatin1(text));
        };
    };
    const struct {
        const char* command;
        std::function<void(QWidget*)> fill;
        const char* message;
    } cases[] = {
        {"ConverttoBW1", typeInto("Edit1", ""),
         "Threshold value must be a whole number from 0 to 255."},
        {"ConverttoBW1", typeInto("Edit1", "abc"),
         "Threshold value must be a whole number from 0 to 255."},
        {"ConverttoBW1", typeInto("Edit1", "256"),
         "Threshold value must be a whole number from 0 to 255."},
        {"Resize1", typeInto("Edit1", "wide"),
         "Width (pixels) must be a whole number from 1 to 32768."},
        {"Resize1", typeInto("Edit2", "0"),
         "Height (pixels) must be a whole number from 1 to 32768."},
        {"Resample1", typeInto("Edit2", ""),
         "Height (pixels) must be a whole number from 1 to 32768."},
        {"Rotate1", typeInto("Edit1", "500"), "The angle must be a whole number from -359 to 359."},
        {"Rotate1", typeInto("Edit1", "-"), "The angle must be a whole number from -359 to 359."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        load(gradient(40, 30));
        dialogs.errors.clear();
        // The proportions are switched off before the field is filled, or a change to one side
        // would rewrite the other and the message could name the wrong field. The first button has
        // to be refused and leave the dialog open; the second then closes it, so that trigger()
        // can return.
        whenDialogShows([&](QWidget* dialog) {
            if (auto* resize = qobject_cast<ResizeDialog*>(dialog))
                resize->CheckBox1->setChecked(false);
            c.fill(dialog);
            click(dialog, "Button1");
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for a number that fits";
            click(dialog, "Button2");
        });
        action(c.command)->trigger();
        // Compares the whole list, so a second message for the same mistake would fail as well.
        // The fake is shared by all cases, which is why it is emptied before each.
        EXPECT_EQ(dialogs.errors, QStringList{c.message});
        EXPECT_EQ(picture(), gradient(40, 30));
        EXPECT_FALSE(window->document().canUndo());
    }

    // The colour count is asked again until it fits or the user cancels.
    for (const char* typed : {"", "abc", "1", "257"}) {
        load(gradient(40, 30));
        dialogs.errors.clear();
        // The inner answer is queued while the first prompt is still up, but cannot run yet: its
        // timer needs the event loop, which gets its turn only after accept(). By then the active
        // dialog is the prompt that came back.
        whenDialogShows([typed](QWidget* dialog) {
            // The prompt comes back with what was typed; this time it is cancelled.
            whenDialogShows([typed](QWidget* again) {
                EXPECT_EQ(static_cast<QInputDialog*>(again)->textValue(), typed);
                static_cast<QInputDialog*>(again)->reject();
            });
            auto* prompt = static_cast<QInputDialog*>(dialog);
            prompt->setTextValue(QString::fromLatin1(typed));
            prompt->accept();
        });
        action("Reducecolors1")->trigger();
        EXPECT_EQ(dialogs.errors,
                  QStringList{"The number of colours must be a whole number from 2 to 256."})
            << typed;
        EXPECT_EQ(picture(), gradient(40, 30)) << typed;
        EXPECT_FALSE(window->document().canUndo()) << typed;
    }
}

// What the preview shows is what "OK" does: one angle from -359 to 359.
TEST_F(ImageCommandsTest, RotatePreviewAndResultUseOneAngle) {
    const Picture start = gradient(40, 20);
    load(start);
    whenDialogShows([](QWidget* dialog) {
        auto* rotate = static_cast<RotateDialog*>(dialog);
        EXPECT_TRUE(rotate->Edit1->toolTip().contains("-359 to 359"));
        rotate->Edit1->setText("30");
        const Picture at30 = rotate->preview();
        // Two numbers outside the range, a letter and an empty field: each leaves the last usable
        // angle in force, for position() as well as for the picture shown.
        for (const char* unusable : {"500", "-400", "x", ""}) {
            rotate->Edit1->setText(QString::fromLatin1(unusable));
            EXPECT_EQ(rotate->position(), 30) << unusable;
            EXPECT_EQ(rotate->preview(), at30) << unusable << " turned the preview";
        }
        rotate->Edit1->setText("140");
        EXPECT_EQ(rotate->position(), 140);
        click(dialog, "Button1");
    });
    action("Rotate1")->trigger();
    // 140 degrees is no quarter turn, so the corners are filled and pixels are resampled.
    // Comparing every pixel with a direct call checks the angle, its direction, the white fill and
    // the antialiasing at once.
    const auto expected = rotate(start, 140, Antialias::Off, {255, 255, 255});
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(picture(), *expected);
}

// The room is heard with its number, and a text that does not fit says why less fits than shown.
TEST_F(ImageCommandsTest, HiddenTextRoomIsHeardAndARefusalSaysWhyLessFits) {
    load(gradient(10, 10));
    whenDialogShows([this](QWidget* dialog) {
        auto* hidden = static_cast<HiddenTextDialog*>(dialog);
        EXPECT_EQ(hidden->Label3->text(), "29"); // (10 x 10 x 3) div 8 - 8
        // Asks Qt for what a screen reader would be told. The name has to carry the number itself,
        // and the description says what the number stands for.
        QAccessibleInterface* room = QAccessible::queryAccessibleInterface(hidden->Label3);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(room->text(QAccessible::Name).contains("29"))
            << room->text(QAccessible::Name).toStdString();
        EXPECT_EQ(room->text(QAccessible::Description), "Hidden text space");
        // 26 letters and the line end: 28 bytes, one more than fits.
        hidden->Memo1->setPlainText(QString(26, QLatin1Char('x')));
        hidden->Button2->click();
        ASSERT_EQ(dialogs.errors.size(), 1);
        // The room shown counts every colour byte: 300 bits are 37 bytes, less 8 is 29. Without
        // the last two colour bytes of each of the 10 rows, 280 bits are left, which are 35 bytes,
        // less 8 is 27. The 28 bytes typed fall between the two numbers, so the message has to
        // explain the difference.
        EXPECT_TRUE(dialogs.errors[0].contains("room for 27")) << dialogs.errors[0].toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains("the last two colour bytes of each pixel row"))
            << dialogs.errors[0].toStdString();
        dialog->close();
    });
    action("Hiddentext1")->trigger();
    EXPECT_FALSE(window->document().canUndo());
}

TEST_F(ImageCommandsTest, HiddenTextIsWrittenReadAndRefusedWhenTooLong) {
    load(gradient(100, 100));
    whenDialogShows([this](QWidget* dialog) {
        auto* hidden = static_cast<HiddenTextDialog*>(dialog);
        // 100 x 100 x 3 = 30000 bits are 3750 bytes, and 8 less is 3742. The 5000 letters typed
        // further down are too many for that.
        EXPECT_EQ(hidden->Label3->text(), "3742");
        hidden->Memo1->setPlainText("abc");
        hidden->Button2->click();
        EXPECT_EQ(hidden->Memo1->toPlainText(), "abc");
        hidden->Button1->click();
        EXPECT_EQ(hidden->Memo1->toPlainText(), "abc");
        hidden->Memo1->setPlainText(QString(5000, QLatin1Char('x')));
        hidden->Button2->click();
        EXPECT_EQ(dialogs.errors.size(), 1);
        // The field still holds the 5000 refused letters, so "abc" can only have come back from
        // the picture. This is the check that the refused text did not overwrite the old one.
        hidden->Button1->click();
        EXPECT_EQ(hidden->Memo1->toPlainText(), "abc") << "the old text stays";
        dialog->close();
    });
    action("Hiddentext1")->trigger();
    EXPECT_TRUE(window->document().canUndo());
    // Goes back over the one successful write. The reads and the refused text must not have left
    // steps of their own.
    window->undo();
    EXPECT_FALSE(window->document().canUndo()) << "one write, one step";
}

TEST_F(ImageCommandsTest, ZoomPropertiesFollowTheView) {
    load(gradient(40, 40));
    whenDialogShows([](QWidget* dialog) {
        auto* zoom = static_cast<ZoomPropertiesDialog*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Zoom properties");
        EXPECT_EQ(zoom->ComboBox1->currentText(), "BSpline");
        zoom->ComboBox1->setCurrentText("None");
        zoom->CheckBox1->setChecked(true);
        click(dialog, "Button1");
    });
    action("Zoomproperties1")->trigger();
    // Read from the view, not from the dialog: confirming has to hand both settings on to it.
    EXPECT_EQ(window->view()->zoomFilter(), ResampleFilter::None);
    EXPECT_TRUE(window->view()->delayZoomFilter());
}

TEST_F(ImageCommandsTest, TheZoomFilterDecidesHowAZoomedPictureLooks) {
    // Black and white columns, four pixels each, shown at 400 %.
    Picture stripes(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            stripes.setPixel(x, y, (x / 4) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    load(stripes);
    // A column of four pixels is now 16 screen pixels wide, so the 120 pixels read across the
    // middle cross several edges. Unsmoothed they hold two greys at most, black and white; a
    // smoothing filter adds shades between them.
    window->view()->setZoom(400);
    const auto greysAcross = [this] {
        const QImage shot = window->view()->viewport()->grab().toImage();
        std::set<int> greys;
        const int y = shot.height() / 2;
        for (int x = shot.width() / 2 - 60; x < shot.width() / 2 + 60; ++x)
            greys.insert(qGray(shot.pixel(x, y)));
        return greys.size();
    };
    EXPECT_GT(greysAcross(), 2u) << "smoothed with BSpline at first";
    const struct {
        const char* filter;
        bool smooth;
    } cases[] = {{"None", false}, {"Lanczos3", true}, {"Triangle", true}};
    for (const auto& c : cases) {
        whenDialogShows([&c](QWidget* dialog) {
            static_cast<ZoomPropertiesDialog*>(dialog)->ComboBox1->setCurrentText(c.filter);
            click(dialog, "Button1");
        });
        action("Zoomproperties1")->trigger();
        EXPECT_EQ(greysAcross() > 2u, c.smooth) << c.filter;
        // Scrolled a little, only a strip is painted anew; it must meet the rest without a seam.
        window->view()->setScrollPosition(window->view()->scrollPosition() + QPoint(7, 5));
        QApplication::processEvents();
        // Does nothing if the directory is already there, so each round of the loop can call it.
        // The file name carries the filter, as in zoom-None.png, and no round overwrites another's
        // picture.
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
        window->view()->viewport()->grab().save(QString::fromStdString(
            std::string(PARVELLO_SCREENSHOT_DIR) + "/zoom-" + c.filter + ".png"));
    }
}

TEST_F(ImageCommandsTest, EffectDialogShowsTheCommandsPagesAndPreviewsOffTheWindowThread) {
    load(solid(60, 40, {100, 100, 100}));
    whenDialogShows([](QWidget* dialog) {
        auto* effects = static_cast<EffectDialog*>(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Previews");
        EXPECT_TRUE(effects->lockPreview->isChecked());
        // The same dialog serves both menu commands. Which pages it shows depends on the set the
        // command passes, so it is compared with the set itself.
        EXPECT_EQ(effects->shownPages(), effectPagesOf(ColourAdjustPages));
        effects->showPage(EffectPage::Rgb);
        auto* red = effects->PageControl->currentWidget()->findChild<QSpinBox*>();
        ASSERT_NE(red, nullptr);
        red->setValue(50);
        // The preview is worked out on another thread, so it is not ready when setValue returns.
        // qWaitFor keeps the event loop running, which lets the result arrive, and gives up after
        // five seconds.
        EXPECT_TRUE(QTest::qWaitFor([effects] { return !effects->previewPending(); }, 5000));
        EXPECT_EQ(effects->preview().pixel(0, 0), (Rgb{150, 100, 100}));
        click(dialog, "OK");
    });
    action("ColorAdjust1")->trigger();
    EXPECT_EQ(picture().pixel(5, 5), (Rgb{150, 100, 100}));
    window->undo();
    EXPECT_EQ(picture().pixel(5, 5), (Rgb{100, 100, 100}));

    // Cancel changes nothing; the effects command shows its own pages.
    window->view()->setSelection(PixelRect{0, 0, 10, 10});
    whenDialogShows([](QWidget* dialog) {
        auto* effects = static_cast<EffectDialog*>(dialog);
        EXPECT_EQ(effects->shownPages(), effectPagesOf(EffectsPages));
        // With a selection the dialog works on the selected part only: 10 pixels wide instead of
        // the picture's 60.
        EXPECT_EQ(effects->source().width(), 10);
        click(dialog, "Cancel");
    });
    action("Effects1")->trigger();
    EXPECT_FALSE(window->document().canUndo());
}

TEST(EffectChoiceTest, EveryPageRunsItsOwnEffect) {
    const Picture start = gradient(32, 24);
    EffectChoice choice;
    // Each setting has to change the gradient in its own way. A neutral one would leave the
    // picture equal to the start, and two alike would be reported as a repeated effect.
    choice.contrast = {50, 0};
    choice.hsv = {90, 0, 0};
    choice.hsl = {0, 0, 30};
    choice.rgb = {0, 0, 60};
    choice.equalization = {40, 200};
    choice.fft = {{{0, 0, 32, 10}}, FftRegionMode::Remove};
    choice.userFilter = {{0, 0, 0, 0, 2, 0, 0, 0, 0}, 1, 0};
    choice.lens = {-1, -1, 10, 3.0};
    choice.wave = {4, 10, 0, false};
    choice.morph = {MorphOperation::Dilate, 3};
    choice.rotate = {90, true};
    std::vector<Picture> results;
    // Runs through the page numbers 1 to 12, so a page added with a higher number needs this limit
    // raised and a setting above.
    for (int bit = 1; bit <= 12; ++bit) {
        choice.page = static_cast<EffectPage>(bit);
        FftFilter fft;
        auto done = runEffect(choice, start, fft);
        ASSERT_TRUE(done.ok()) << bit;
        EXPECT_NE(*done, start) << "page " << bit << " left the picture alone";
        if (choice.page == EffectPage::Rotate) {
            // A turn by 90 degrees swaps the sides of the 32 x 24 picture; every other page has to
            // keep its width.
            EXPECT_EQ(done->width(), 24);
        } else {
            EXPECT_EQ(done->width(), 32) << bit;
        }
        for (const Picture& other : results)
            EXPECT_NE(*done, other) << "page " << bit << " repeats another page's effect";
        // Moved only after the comparisons, since the loop above still reads the picture.
        results.push_back(std::move(*done));
    }
}

TEST_F(ImageCommandsTest, FftRegionsAreChosenFromTheKeyboard) {
    load(gradient(64, 48));
    whenDialogShows([](QWidget* dialog) {
        auto* effects = static_cast<EffectDialog*>(dialog);
        effects->showPage(EffectPage::Fft);
        // Waits for the first preview of the page, so that the comparison below sees its result
        // and not the state before it was worked out.
        ASSERT_TRUE(QTest::qWaitFor([effects] { return !effects->previewPending(); }, 5000));
        EXPECT_EQ(effects->preview(), effects->source()) << "no region, no change";
        effects->spectrum->setFocus();
        // The frame starts on the lowest frequencies; removing them darkens the picture.
        QTest::keyClick(effects->spectrum, Qt::Key_Return);
        EXPECT_EQ(effects->spectrum->regions().size(), 1u);
        ASSERT_TRUE(QTest::qWaitFor([effects] { return !effects->previewPending(); }, 5000));
        EXPECT_NE(effects->preview(), effects->source());
        QTest::keyClick(effects->spectrum, Qt::Key_Delete);
        EXPECT_TRUE(effects->spectrum->regions().empty());
        // The region was deleted and the dialog is cancelled, so no undo step may appear even
        // though a changed preview was worked out in between.
        click(dialog, "Cancel");
    });
    action("ColorAdjust1")->trigger();
    EXPECT_FALSE(window->document().canUndo());
}

TEST_F(ImageCommandsTest, EffectOnASelectionChangesOnlyTheSelection) {
    load(solid(30, 30, {100, 100, 100}));
    window->view()->setSelection(PixelRect{10, 10, 5, 5});
    whenDialogShows([](QWidget* dialog) {
        auto* effects = static_cast<EffectDialog*>(dialog);
        effects->showPage(EffectPage::Rgb);
        // 100 - 100 takes red to exactly 0. OK follows without waiting for the preview, so the
        // result must not depend on a preview that is already finished.
        effects->PageControl->currentWidget()->findChild<QSpinBox*>()->setValue(-100);
        click(dialog, "OK");
    });
    action("ColorAdjust1")->trigger();
    // The selection covers 10 to 14 in both directions: 12, 12 lies in its middle and 9, 9 just
    // outside its corner.
    EXPECT_EQ(picture().pixel(12, 12), (Rgb{0, 100, 100}));
    EXPECT_EQ(picture().pixel(9, 9), (Rgb{100, 100, 100}));
}

TEST_F(ImageCommandsTest, AcquireScansFromTheChosenScanner) {
    load(gradient(10, 10));
    whenDialogShows([](QWidget* dialog) {
        auto* ok = dialog->findChild<QPushButton*>();
        auto* list = dialog->findChild<QWidget*>("Scanners");
        ASSERT_NE(list, nullptr);
        // Moves from the first scanner to the second, so the saved "test:1" proves that the choice
        // was read from the list. Return in the list then confirms it, without a click on the
        // button.
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_NE(ok, nullptr);
        QTest::keyClick(list, Qt::Key_Return);
    });
    action("Selectscanner1")->trigger();
    EXPECT_EQ(readScannerChoice(settings), "test:1");

    action("Acquire1")->trigger();
    ASSERT_EQ(scanner.devicesAsked.size(), 1u);
    EXPECT_EQ(scanner.devicesAsked[0], "test:1");
    EXPECT_EQ(picture().width(), 64);
    EXPECT_EQ(picture().pixel(0, 0), (Rgb{10, 20, 30}));
    EXPECT_TRUE(window->document().hasUnsavedChanges()) << "closing asks before it is lost";

    scanner.available = false;
    // The other way to start a scan, now with no scanner there. The user gets a message, not an
    // error, and the picture of the scan before stays.
    action("btnScanAction")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], "No scanner is available");
    EXPECT_EQ(picture().width(), 64);
}

TEST_F(ImageCommandsTest, TheWindowKeepsRunningWhileASlowScannerIsAskedAndDoesNotAnswer) {
    load(gradient(10, 10));
    scanner.available = false;
    scanner.delay = std::chrono::milliseconds(600);
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    // A tick every 20 ms gives about 30 during the 600 ms that the scanner takes. Asking for 10
    // leaves room for a slow machine, while a blocked interface thread would hardly count any.
    clock.start(20);
    action("Acquire1")->trigger();
    EXPECT_GE(ticks, 10) << "the interface thread was blocked";
    EXPECT_EQ(dialogs.messages, QStringList{"No scanner is available"});
    EXPECT_EQ(picture(), gradient(10, 10));
}

// The window manager's close request is no user input and gets through while work runs; the
// picture under a command or a scan must stay.
TEST_F(ImageCommandsTest, TheWindowStaysWhileACommandOrAScanRuns) {
    scanner.delay = std::chrono::milliseconds(300);
    // Calls the handlers directly instead of the menu actions. Both have to run the event loop
    // while they work, or the close request queued below would not be delivered in time.
    const std::pair<const char*, std::function<void()>> commandsToRun[] = {
        {"a quarter turn", [this] { commands().rotClick(); }},
        {"a scan", [this] { commands().Acquire1Click(); }},
    };
    for (const auto& [name, run] : commandsToRun) {
        SCOPED_TRACE(name);
        // Unchanged, so that nothing asks about saving before the window closes.
        load(solid(6000, 4000, {200, 100, 50}));
        // Starts as true, so the test also fails if the close request never arrives while the work
        // runs. The timer is set before run() and fires at the first turn of the event loop inside
        // it.
        bool closed = true;
        QTimer::singleShot(0, window.get(), [&] { closed = window->close(); });
        run();
        EXPECT_FALSE(closed);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(picture().width(), 64) << "the scan replaced the picture";
}

} // namespace
} // namespace parvello::test
