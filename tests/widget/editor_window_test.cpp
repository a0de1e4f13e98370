/*
 * Runs the image editor's window against scripted dialogs and a printer service that only counts,
 * then checks the picture, the view and the messages that result. The fixture builds a shown
 * window over a temporary folder, and `openPicture` writes a real file there and opens it through
 * the startup path. From there tests use menu actions, keys, mouse events or direct calls, and
 * read the outcome from the document, the view or the fakes. Two tests need no window: one presses
 * keys in the real save question, the other checks the file filter lists.
 */
#include "accessibility_check.h"
#include "editor/editor_actions.h"
#include "editor/editor_window.h"
#include "editor/picture_view.h"
#include "editor/qt_editor_dialogs.h"
#include "editor_fakes.h"
#include "imaging/codec.h"
#include "settings/ini_file.h"
#include "support/temp_dir.h"
#include "ui/picture_image.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace parvello::test {
namespace {

// Each pixel carries its own position: red is x, green is y and blue is 99, so a test can tell
// where a pixel came from. The channels hold 8 bits, so x = 300 is stored as 44, and exact pixel
// checks belong on pictures narrower and lower than 256.
Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 99});
    return picture;
}

class EditorWindowTest : public ::testing::Test {
protected:
    EditorWindowTest() {
        window = std::make_unique<EditorWindow>(EditorServices{settings, dialogs, peripherals});
        // A fixed size keeps the checks that depend on the view's size, such as fitting and
        // scrolling, the same from run to run.
        window->resize(789, 564);
        window->show();
    }
    // Writes a picture file and opens it as at start.
    void openPicture(const Picture& picture, const std::string& name = "picture.png") {
        // A failed assertion here only leaves this helper, and the calling test goes on.
        ASSERT_TRUE(writePictureFile(dir / name, picture).ok());
        window->openStartupFile(QString::fromStdString((dir / name).string()));
    }
    // `ASSERT_NE` needs a function that returns nothing, so a name that is not found is reported
    // with `EXPECT_NE` and the null pointer is still returned.
    QAction* action(const char* name) {
        auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Looks for any widget, not just tool buttons, because callers only need what all widgets
    // have, such as the enabled state or the tip.
    QWidget* button(const char* name) {
        auto* found = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* zoomBox() { return window->actions().ComboBox1; }
    PictureView* view() { return window->view(); }
    const Picture& picture() { return window->document().picture(); }

    // The order matters: `settings` lies in `dir`, and `window` works with the settings, dialogs
    // and peripherals. Declared last, the window is destroyed first, while all of them still
    // exist.
    TempDir dir;
    IniFile settings{dir / "parvello.ini"};
    FakeEditorDialogs dialogs;
    FakePeripherals peripherals;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(EditorWindowTest, MenusCarryTheirCaptionsShortcutsAndHints) {
    EXPECT_EQ(window->windowTitle(), "Parvello Image Editor");
    EXPECT_EQ(window->objectName(), "TMainForm");
    // The table describes the actions of a new window. `inMenu` is false for New and Save, which
    // exist with their shortcuts but stand in no menu, and `hint` is compared with the status tip.
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* hint;
        bool inMenu;
        bool enabled;
    } items[] = {
        {"FileNewItem", "&New", "Ctrl+N", "Create a new file", false, true},
        {"FileOpenItem", "&Open", "Ctrl+O", "Open an existing file", true, true},
        {"FileCloseItem", "&Close", "", "Close current file", true, true},
        {"FileSaveItem", "&Save", "Ctrl+S", "Save current file", false, false},
        {"FileSaveAsItem", "Save &As...", "", "Save current file as...", true, false},
        {"Printersetup1", "Printer &setup", "", "", true, true},
        {"FileExitItem", "E&xit", "Alt+F4", "Exit the application", true, true},
        {"CutItem", "Cu&t", "Ctrl+X", "Cut to clipboard", true, false},
        {"CopyItem", "&Copy", "Ctrl+C", "Copy to clipboard", true, false},
        {"PasteItem", "&Paste", "Ctrl+V", "Paste from clipboard", true, false},
        {"PastetoRect1", "P&aste to Rect", "", "", true, false},
        {"PastetoPoint1", "Pas&te to Point", "", "", true, true},
        {"Crop1", "Crop", "", "", true, true},
        {"Assoc1", "&Associate with image file type", "", "", true, true},
    };
    // The state at creation, before the window is first activated.
    EditorWindow fresh(EditorServices{settings, dialogs, peripherals});
    // Gathers only the direct entries of each menu, so an action inside a submenu would count as
    // not being in a menu.
    QList<QAction*> inMenus;
    for (QAction* menu : fresh.menuBar()->actions())
        inMenus += menu->menu()->actions();
    for (const auto& item : items) {
        auto* found = fresh.findChild<QAction*>(item.name);
        ASSERT_NE(found, nullptr) << item.name;
        EXPECT_EQ(found->text(), item.caption) << item.name;
        EXPECT_EQ(found->shortcut().toString(), item.shortcut) << item.name;
        EXPECT_EQ(found->statusTip(), item.hint) << item.name;
        EXPECT_EQ(inMenus.contains(found), item.inMenu) << item.name;
        EXPECT_EQ(found->isEnabled(), item.enabled) << item.name;
    }
    QStringList menus;
    for (QAction* menu : fresh.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Image", "&Tools", "&Annotate"}));
    // The buttons are checked apart from the actions because the two can differ: the `Crop1`
    // action starts enabled while `btnCrop` does not.
    for (const char* name : {"SaveBtn", "CutBtn", "CopyBtn", "Pastebtn", "btnCrop"})
        EXPECT_FALSE(fresh.findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_EQ(fresh.findChild<QWidget*>("OpenBtn")->accessibleName(), "Open");
    QStringList zooms;
    for (int i = 0; i < fresh.actions().ComboBox1->count(); ++i)
        zooms << fresh.actions().ComboBox1->itemText(i);
    EXPECT_EQ(zooms.join(' '), "Fit 25 33 50 100 200 300 400 600 1600");
}

TEST_F(EditorWindowTest, TheMenuRefreshEnablesThePictureCommands) {
    openPicture(gradient(40, 30));
    // The refresh is called directly, so the result does not depend on when the window happens to
    // be activated.
    window->updateMenuItems();
    for (const char* name : {"FileSaveItem", "FileSaveAsItem", "CutItem", "PastetoRect1"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    for (const char* name : {"SaveBtn", "CutBtn", "Pastebtn", "btnCrop"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_FALSE(action("Undo1")->isEnabled());
    window->crop();
    EXPECT_FALSE(action("Undo1")->isEnabled()) << "a crop without a selection changes nothing";
    // With a selection the crop really changes the picture, which is what makes undo available.
    // Undoing it brings back the width of 40 and leaves a step to redo.
    view()->setSelection(PixelRect{0, 0, 10, 10});
    window->crop();
    EXPECT_TRUE(action("Undo1")->isEnabled());
    action("Undo1")->trigger();
    EXPECT_FALSE(action("Undo1")->isEnabled());
    EXPECT_TRUE(action("Redo1")->isEnabled());
    EXPECT_EQ(picture().width(), 40);
}

TEST_F(EditorWindowTest, HiddenItemsKeepTheirShortcuts) {
    openPicture(gradient(40, 30));
    window->activateWindow();
    // Shortcuts only reach the active window, so the window is made active before the keys are
    // sent.
    QApplication::setActiveWindow(window.get());
    dialogs.saveName = QString::fromStdString((dir / "saved.png").string());
    // Ctrl+S before any Save As asks for a name instead of writing nowhere.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(dir / "saved.png"));
    // The file had been opened as picture.png, yet after saving the title shows the name given in
    // the dialog.
    EXPECT_EQ(window->windowTitle(), dialogs.saveName);
    EXPECT_EQ(readPictureFile(dir / "saved.png")->width(), 40);
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    // New starts a canvas of 300 x 300 with an empty history, so undo cannot lead back to the
    // earlier picture.
    EXPECT_EQ(picture().width(), 300);
    EXPECT_EQ(picture().height(), 300);
    EXPECT_FALSE(window->document().canUndo());
}

TEST_F(EditorWindowTest, ZoomBoxTakesWhatWasTypedOnEnterOrWhenLeft) {
    openPicture(gradient(200, 100));
    QLineEdit* box = zoomBox()->lineEdit();
    enum class Finish { Enter, Leave };
    // Each case types a text, finishes it with Enter or by leaving, and names the zoom, the text
    // and the number of errors expected. Fractions are cut off, so "37.9" becomes 37. A null
    // `shown` marks "Fit", whose result depends on the view's size, so its zoom of -1 is never
    // compared.
    const struct {
        const char* typed;
        Finish finish;
        double zoom;
        const char* shown;
        int messages;
    } cases[] = {
        {"37.9", Finish::Enter, 37, "37", 0},
        {"2", Finish::Enter, 2, "2", 0}, // not completed to "25"
        {"1600", Finish::Leave, 1600, "1600", 0},
        {"Fit", Finish::Enter, -1, nullptr, 0},
        {"0", Finish::Enter, 100, "100", 0},
        {"-5", Finish::Leave, 100, "100", 0},
        {"abc", Finish::Enter, 100, "100", 1},
        {"12x", Finish::Leave, 100, "100", 1},
    };
    for (const auto& c : cases) {
        // Each case starts from 100, so the 100 expected after "0", "-5", "abc" or "12x" is the
        // zoom from before the typing.
        window->zoomBoxChanged("100");
        dialogs.errors.clear();
        box->selectAll();
        // The keys arrive one by one, as from a keyboard, which gives a completer every chance to
        // interfere.
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.typed) << "nothing completes or rewrites what is typed";
        EXPECT_EQ(view()->zoom(), 100) << c.typed << ": nothing happens while typing";
        EXPECT_TRUE(dialogs.errors.isEmpty()) << c.typed;
        if (c.finish == Finish::Enter) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            // The event is sent straight to the box, so its handling of a lost focus runs without
            // the real focus having to move.
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &leave);
        }
        // Leaving the box after Enter tells nothing twice.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        // In the cases that end by leaving, this is the second such event in a row, and "12x" must
        // still give only one message.
        QApplication::sendEvent(box, &leave);
        if (c.shown) {
            EXPECT_EQ(view()->zoom(), c.zoom) << c.typed;
            EXPECT_EQ(box->text(), c.shown) << c.typed;
        } else {
            const double fitted = view()->zoom();
            EXPECT_NE(fitted, 100);
            // Fitting again by the command must not change the zoom, which shows that typing "Fit"
            // and calling `zoomToFit()` reach the same value.
            window->zoomToFit();
            EXPECT_EQ(fitted, view()->zoom());
        }
        ASSERT_EQ(dialogs.errors.size(), c.messages) << c.typed;
        if (c.messages == 1) {
            EXPECT_EQ(dialogs.errors[0],
                      QString("'%1' is not a valid floating point value").arg(c.typed));
        }
    }
    // Choosing from the list takes effect at once.
    zoomBox()->setCurrentIndex(zoomBox()->findText("400"));
    // `setCurrentIndex()` does not emit `activated`, which Qt keeps for choices made by the user,
    // so the test emits it itself.
    emit zoomBox()->activated(zoomBox()->currentIndex());
    EXPECT_EQ(view()->zoom(), 400);
}

TEST_F(EditorWindowTest, ZoomToFitAndToWidth) {
    openPicture(gradient(1000, 500));
    window->zoomBoxChanged("Fit");
    const int edge = view()->frameWidth();
    // The smaller of the two scales wins, so that the whole picture shows, and the frame is taken
    // off on both sides. With a view of 700 x 400 and a frame of 1, the height allows 398 * 100 /
    // 500 = 79.6 and the width 698 * 100 / 1000 = 69.8, so the zoom is 69.8.
    const double expected = std::min((view()->height() - 2.0 * edge) * 100 / 500,
                                     (view()->width() - 2.0 * edge) * 100 / 1000);
    EXPECT_DOUBLE_EQ(view()->zoom(), expected);
    // The box shows the fitted zoom with up to 15 significant digits, not rounded to a whole
    // percentage.
    EXPECT_EQ(zoomBox()->currentText().toStdString(),
              QString::number(expected, 'g', 15).toStdString());

    window->zoomBoxChanged("100");
    view()->setScrollPosition({300, 100});
    window->zoomToWidth();
    // Fitting to the width measures the status bar, not the view: a bar of 789 pixels gives 78.9
    // for a picture 1000 pixels wide.
    EXPECT_DOUBLE_EQ(view()->zoom(), window->statusBar()->width() / 1000.0 * 100);
}

TEST_F(EditorWindowTest, StatusLineReadsThePointerInPicturePixels) {
    openPicture(gradient(2000, 1500));
    window->zoomBoxChanged("200");
    view()->setScrollPosition({100, 60});
    QTest::mouseMove(view()->viewport(), QPoint(21, 11));
    // The scroll position counts in view pixels, so it is added before dividing by the zoom: (100
    // + 21) / 2 = 60.5 and (60 + 11) / 2 = 35.5, both rounded down.
    EXPECT_EQ(window->statusBar()->currentMessage(), "   x: 60, y: 35");
}

TEST_F(EditorWindowTest, ClipboardCommandsUseTheSelection) {
    openPicture(gradient(60, 40));
    // The selection is a corner and a size, so it covers x from 10 to 29 and y from 5 to 14.
    view()->setSelection(PixelRect{10, 5, 20, 10});
    window->copy();
    const Picture copied = fromQImage(QApplication::clipboard()->image());
    EXPECT_EQ(copied.width(), 20);
    EXPECT_EQ(copied.pixel(0, 0), (Rgb{10, 5, 99}));

    window->cut();
    // Cutting leaves white behind. Pixel (29, 14) is the last one inside the selection, and (30,
    // 14), just outside it, keeps its colour.
    EXPECT_EQ(picture().pixel(10, 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture().pixel(29, 14), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture().pixel(30, 14), (Rgb{30, 14, 99}));

    // A plain paste replaces the whole picture, so its size becomes the 20 x 10 of the piece on
    // the clipboard.
    window->paste();
    EXPECT_EQ(picture().width(), 20);
    EXPECT_EQ(picture().height(), 10);
    // The first undo takes back the paste and the second the cut. Copying adds no step of its own.
    window->undo();
    window->undo();
    EXPECT_EQ(picture(), gradient(60, 40));
}

TEST_F(EditorWindowTest, PasteToPointPastesAtTheFirstPressOnly) {
    openPicture(gradient(60, 40));
    Picture red(5, 5);
    red.fill({255, 0, 0});
    QApplication::clipboard()->setImage(toQImage(red));
    window->armPasteToPoint();
    // The picture may not start at the corner of the view. Adding this offset turns a picture
    // position into the place to click.
    const QPoint offset = view()->pictureOffset();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, offset + QPoint(20, 10));
    // The pressed point becomes the top left corner of the pasted piece, so 5 x 5 pixels cover 20
    // to 24 across and 10 to 14 down, and (25, 10) stays as it was.
    EXPECT_EQ(picture().pixel(20, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture().pixel(24, 14), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture().pixel(25, 10), (Rgb{25, 10, 99}));
    // The command is used up by the first press, so this second click must leave the picture
    // alone.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, offset + QPoint(40, 30));
    EXPECT_EQ(picture().pixel(40, 30), (Rgb{40, 30, 99}));
}

TEST_F(EditorWindowTest, DraggingSelectsAndToolButtonsMayAllBeUp) {
    openPicture(gradient(60, 40));
    const QPoint offset = view()->pictureOffset();
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, offset + QPoint(5, 6));
    QTest::mouseMove(view()->viewport(), offset + QPoint(25, 16));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, offset + QPoint(25, 16));
    ASSERT_TRUE(view()->selection().has_value());
    // The size is the distance between press and release, 25 - 5 = 20 and 16 - 6 = 10, so the
    // release point itself is not part of the selection.
    EXPECT_EQ(*view()->selection(), (PixelRect{5, 6, 20, 10}));

    EditorActions& a = window->actions();
    a.toolHand->trigger();
    EXPECT_EQ(view()->mouseMode(), MouseMode::Scroll);
    EXPECT_FALSE(a.toolSelect->isChecked());
    a.toolHand->trigger(); // the tool that is down comes up
    EXPECT_FALSE(a.toolHand->isChecked());
    EXPECT_FALSE(a.toolSelect->isChecked());
    EXPECT_EQ(view()->mouseMode(), MouseMode::None);
    // With no tool down, the selection dragged at the start is gone as well.
    EXPECT_FALSE(view()->selection().has_value());
    a.toolZoom->trigger();
    EXPECT_EQ(view()->mouseMode(), MouseMode::Zoom);
    const double before = view()->zoom();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->viewport()->rect().center());
    // One click with the zoom tool doubles the zoom.
    EXPECT_DOUBLE_EQ(view()->zoom(), before * 2);
}

TEST_F(EditorWindowTest, EveryControlIsNamedAndReachable) {
    openPicture(gradient(60, 40));
    // The status line shows a value (the pointer's position), which screen readers must hear.
    QTest::mouseMove(view()->viewport(), view()->viewport()->rect().center());
    ASSERT_FALSE(window->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(inaccessibleControls(window.get()), std::vector<std::string>());
    // Buttons that share a tip ("Rotate") still tell apart what they do.
    std::map<QString, QString> heard;
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        // Names starting with "qt_" belong to buttons that Qt makes itself, and buttons without an
        // accessible name have nothing to compare here.
        if (button->objectName().startsWith("qt_") || button->accessibleName().isEmpty())
            continue;
        // `emplace` keeps the first entry for a name. On a clash `fresh` is false and `same`
        // points to the earlier button, so the message can name both.
        const auto [same, fresh] = heard.emplace(button->accessibleName(), button->objectName());
        EXPECT_TRUE(fresh) << button->objectName().toStdString() << " and "
                           << same->second.toStdString() << " are both heard as "
                           << same->first.toStdString();
    }
    EXPECT_EQ(button("rot")->accessibleName(), "Rotate counter-clockwise");
    EXPECT_EQ(button("rotc")->accessibleName(), "Rotate clockwise");
    EXPECT_EQ(button("rot")->toolTip(), "Rotate");
}

TEST_F(EditorWindowTest, TheArrowKeysSelectWithoutAMouse) {
    openPicture(gradient(2000, 1500));
    view()->setScrollPosition({100, 60});
    // The arrow keys work only where the focus is, so the picture must have it without a click.
    EXPECT_EQ(window->focusWidget(), view()) << "the picture does not have the keys first";
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_FALSE(view()->selection().has_value());
    EXPECT_EQ(view()->scrollPosition(), QPoint(120, 60)) << "without a selection arrows scroll";

    // Shift+arrows start at the first visible pixel and move the right and bottom edges.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    // The first Shift+arrow makes a selection of one pixel and the next two widen it to 3. Ctrl
    // makes the step 10, so the height goes from 1 to 11.
    EXPECT_EQ(view()->selection(), (PixelRect{120, 60, 3, 11}));
    QTest::keyClick(view(), Qt::Key_Left);
    QTest::keyClick(view(), Qt::Key_Up, Qt::ControlModifier);
    // Without Shift the arrows move the selection and keep its size: one pixel left to 119, then
    // ten up with Ctrl to 50.
    EXPECT_EQ(view()->selection(), (PixelRect{119, 50, 3, 11}));
    EXPECT_EQ(view()->scrollPosition(), QPoint(119, 50)) << "the moved selection is in sight";

    // Growing past the view's edge scrolls so that the moving edge stays in sight.
    const int viewWidth = view()->viewport()->width();
    // Steps of 10 pixels, with five to spare, carry the right edge past the view. A view 780
    // pixels wide gets 83 steps, 830 pixels in all, which still fits into the picture's width of
    // 2000.
    for (int i = 0; i < viewWidth / 10 + 5; ++i)
        QTest::keyClick(view(), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    // Turns the right edge of the selection from picture into view coordinates. At this zoom one
    // picture pixel is one view pixel, so no scaling is needed.
    const QPoint end = view()->pictureOffset() - view()->scrollPosition() +
                       QPoint(119 + view()->selection()->width, 0);
    EXPECT_GT(view()->scrollPosition().x(), 119);
    EXPECT_LE(end.x(), viewWidth);

    window->copy();
    EXPECT_EQ(fromQImage(QApplication::clipboard()->image()).width(), view()->selection()->width);
}

TEST_F(EditorWindowTest, OpeningSaysWhatCannotBeRead) {
    std::ofstream(dir / "notes.txt") << "no picture here";
    window->openStartupFile(QString::fromStdString((dir / "notes.txt").string()));
    EXPECT_EQ(dialogs.errors, QStringList{"Unknown file format"});
    // A metafile-looking name that does not exist gives the 300 x 300 canvas.
    window->openStartupFile(QString::fromStdString((dir / "missing.wmf").string()));
    EXPECT_EQ(picture().width(), 300);
    // The count is still 1 from the text file, so the missing metafile name was taken without a
    // message.
    EXPECT_EQ(dialogs.errors.size(), 1);

    ASSERT_TRUE(writePictureFile(dir / "photo.jpg", gradient(8, 8)).ok());
    // The file holds a proper JPEG under an ending the editor does not know. It is refused by name
    // and the 300 pixel canvas stays, so good contents do not make up for the ending.
    std::filesystem::rename(dir / "photo.jpg", dir / "photo.xyz");
    window->openStartupFile(QString::fromStdString((dir / "photo.xyz").string()));
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[1].contains("photo.xyz")) << dialogs.errors[1].toStdString();
    EXPECT_EQ(picture().width(), 300);
}

TEST_F(EditorWindowTest, OpeningSaysWhyAFileCannotBeOpened) {
    // A folder that carries a picture's name must be reported as a folder, not as a damaged file.
    std::filesystem::create_directory(dir / "holiday.jpg");
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {
        {dir / "missing.png", "there is no such file"},
        {dir / "holiday.jpg", "it is a folder, not a picture file"},
    };
    for (const auto& c : cases) {
        dialogs.errors.clear();
        window->openStartupFile(QString::fromStdString(c.file.string()));
        ASSERT_EQ(dialogs.errors.size(), 1) << c.file;
        // A message has to name the full path as well as the reason, so the user sees which file
        // is meant.
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(c.file.string())))
            << dialogs.errors[0].toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains(c.says)) << dialogs.errors[0].toStdString();
    }
    // The Open command says the same.
    dialogs.errors.clear();
    // A readable picture is opened first, so that the failed attempt has something it could
    // wrongly replace.
    openPicture(gradient(8, 8));
    dialogs.openName = QString::fromStdString((dir / "holiday.jpg").string());
    window->open();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("it is a folder")) << dialogs.errors[0].toStdString();
    EXPECT_EQ(picture().width(), 8) << "the picture stays";
}

// After the busy bar of a long read or write, an idle editor must not repaint: its animation
// would cost a share of a core for as long as the window is open.
TEST_F(EditorWindowTest, NothingRepaintsInAnIdleEditorAfterLongWork) {
    // 24 million pixels keep reading, writing and changing the picture busy for a noticeable time.
    Picture big(6000, 4000);
    big.fill({90, 140, 200});
    ASSERT_TRUE(writePictureFile(dir / "big.jpg", big).ok());
    const auto bigName = QString::fromStdString((dir / "big.jpg").string());
    // Installed on the application, this filter sees the paint events of every widget, whichever
    // one draws. Returning false lets each event through, so the windows behave as usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched->isWidgetType())
                ++paints;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    const std::pair<const char*, std::function<void()>> work[] = {
        {"open", [&] { window->openStartupFile(bigName); }},
        {"save",
         [&] {
             dialogs.saveName = QString::fromStdString((dir / "copy.jpg").string());
             window->saveAs();
         }},
        {"a picture command", [&] { action("Negative1")->trigger(); }},
    };
    for (const auto& [name, run] : work) {
        run();
        // Every job leaves the picture 6000 pixels wide, so another width means that the work
        // failed and the quiet afterwards proves nothing.
        ASSERT_EQ(picture().width(), 6000) << name;
        // What the work left to draw is drawn (on a busy machine this may take a while); an
        // animation never lets the window settle.
        for (int tries = 0; tries < 30; ++tries) {
            // Waits for one interval of 100 milliseconds without a repaint, for at most 30 tries
            // or about 3 seconds. The real check follows with a longer wait.
            counter.paints = 0;
            QTest::qWait(100);
            if (counter.paints == 0)
                break;
        }
        counter.paints = 0;
        QTest::qWait(600);
        EXPECT_EQ(counter.paints, 0) << "after " << name;
        auto* bar = window->findChild<QProgressBar*>("ProgressBar1");
        // A Qt progress bar looks busy while its minimum and maximum are both 0, so a maximum of
        // 100 shows that it has left that state.
        EXPECT_EQ(bar->maximum(), 100) << name;
        EXPECT_TRUE(bar->findChildren<QAbstractAnimation*>().isEmpty()) << name;
    }
    // The counter is local to this test while the application goes on, so the filter is taken off
    // before it disappears.
    qApp->removeEventFilter(&counter);
}

// Every answer of the question before changes are lost has a key of its own.
TEST(EditorQuestions, SaveDiscardAndCancelEachHaveAKey) {
    const struct {
        Qt::Key key;
        SaveChoice answer;
    } cases[] = {{Qt::Key_S, SaveChoice::Save},
                 {Qt::Key_D, SaveChoice::Discard},
                 {Qt::Key_C, SaveChoice::Cancel}};
    QtEditorDialogs questions;
    for (const auto& c : cases) {
        QStringList captions;
        // The question blocks until it is answered, so the key press is queued beforehand and runs
        // inside the question's own event loop. The second delay gives the box time to appear.
        // Capturing by reference works because `captions` and `c` outlive that wait.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(50, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                for (QAbstractButton* button : box->buttons())
                    captions << button->text();
                box->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(box));
                // Alt with the letter marked by "&" in the caption presses that button.
                QTest::keyClick(box, c.key, Qt::AltModifier);
                // The button answers after its short pressed look; a key that did nothing must
                // not leave the test waiting.
                if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000))
                    box->reject();
            });
        });
        EXPECT_EQ(questions.askSaveChanges(nullptr), c.answer) << captions.join(' ').toStdString();
        // Platforms arrange the buttons of a message box differently, so the captions are sorted
        // before they are compared.
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(captions, QStringList({"&Cancel", "&Discard", "&Save"}));
    }
}

TEST_F(EditorWindowTest, UnsavedChangesAskBeforeClosingOrOpening) {
    openPicture(gradient(30, 20));
    EXPECT_TRUE(window->close()) << "an untouched picture closes without a question";
    // Closing only hides this window, so it can be shown again and the test goes on with the same
    // picture.
    window->show();
    view()->setSelection(PixelRect{0, 0, 5, 5});
    window->cut();

    dialogs.saveChangesAnswer = SaveChoice::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.saveChangesAsked, 1);
    // A name is ready for the open dialog, so only the cancelled question can be what keeps that
    // dialog from being asked.
    dialogs.openName = QString::fromStdString((dir / "picture.png").string());
    window->open();
    EXPECT_EQ(dialogs.openAsked, 0) << "cancelled before the open dialog";

    dialogs.saveChangesAnswer = SaveChoice::Save;
    dialogs.saveName = QString::fromStdString((dir / "kept.bmp").string());
    EXPECT_TRUE(window->close());
    // Answering Save writes to the name from the save dialog before closing. The white corner
    // shows that the changed picture was saved, not the one first opened.
    EXPECT_EQ(readPictureFile(dir / "kept.bmp")->pixel(0, 0), (Rgb{255, 255, 255}));

    window->show();
    window->cut();
    dialogs.saveChangesAnswer = SaveChoice::Discard;
    EXPECT_TRUE(window->close());
}

TEST_F(EditorWindowTest, PrintingAndAssociationGoToTheirService) {
    openPicture(gradient(30, 20));
    action("Print1")->trigger();
    action("Printersetup1")->trigger();
    action("Assoc1")->trigger();
    // The fake notes the width of each picture it is given, so 30 shows that the open picture
    // reached the printer.
    EXPECT_EQ(peripherals.printedWidths, std::vector<int>{30});
    EXPECT_EQ(peripherals.setups, 1);
    EXPECT_EQ(peripherals.associations, 1);
}

TEST(EditorFileDialogs, FilterListsAsTheDialogsShowThem) {
    const QStringList open = openPictureFilters();
    // The checks below read fixed positions up to 13, so a shorter list has to end the test here.
    ASSERT_EQ(open.size(), 14);
    EXPECT_EQ(open[0], "All graphics (*.jpg *.jpeg *.gif *.tif *.tiff *.pcx *.png *.bmp *.wmf "
                       "*.emf *.ico *.cur *.avi)");
    EXPECT_EQ(open[1], "JPEG Bitmap (JPG;JPEG) (*.jpg *.jpeg)");
    EXPECT_EQ(open[12], "Video for Windows (AVI) (*.avi)");
    // Pictures the editor opens beyond the usual list have a filter of their own after it.
    EXPECT_EQ(open[13], "Targa and Portable Anymap (TGA;PNM;PPM;PGM;PBM) (*.tga *.targa *.vda "
                        "*.icb *.vst *.pix *.pnm *.ppm *.pgm *.pbm)");
    for (const char* name : {"a.tga", "a.TARGA", "a.vda", "a.icb", "a.vst", "a.pix", "a.pnm",
                             "a.ppm", "a.pgm", "a.pbm"}) {
        // Takes the patterns after the last bracket and drops the closing one: "JPEG Bitmap
        // (JPG;JPEG) (*.jpg *.jpeg)" gives "*.jpg *.jpeg". `QDir::match` accepts several patterns
        // separated by spaces and ignores case, so "a.TARGA" matches "*.targa".
        const bool offered = std::ranges::any_of(open, [name](const QString& filter) {
            return QDir::match(filter.section(QLatin1Char('('), -1).chopped(1), name);
        });
        EXPECT_TRUE(offered) << name;
    }
    const QStringList save = savePictureFilters();
    ASSERT_EQ(save.size(), 7);
    // The order follows the save filters. The last two both give .bmp, so an ending does not
    // identify its filter.
    const QStringList extensions = {".jpg", ".gif", ".tif", ".pcx", ".png", ".bmp", ".bmp"};
    for (int i = 0; i < save.size(); ++i)
        EXPECT_EQ(extensionOfFilter(save[i]), extensions[i]) << save[i].toStdString();
}

TEST_F(EditorWindowTest, PlacementIsKeptInItsSection) {
    window->setGeometry(40, 50, 700, 500);
    // Destroying the window is what makes it store its placement. The settings belong to the
    // fixture and can still be read afterwards.
    window.reset();
    EXPECT_NE(settings.readString("TMainForm", "NormPos", ""), "");
}

} // namespace
} // namespace parvello::test
