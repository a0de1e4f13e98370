/*
 * Drives the designer's main window the way a user would and checks what it shows: captions, tool
 * bar, capture menu, tray icon, closing, function keys and accessibility. Nearly every test works
 * on the fixture's window, finds controls by object name and reads back signals or the answers
 * recorded in `dialogs`. Closing depends on the notification area: without one the window asks
 * before quitting, with one it only hides. The last test leaves the window out and checks a
 * progress bar on its own.
 */
#include "accessibility_check.h"
#include "designer/designer_tray.h"
#include "designer/progress.h"
#include "designer/tray_watch.h"
#include "designer_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace parvello::test {
namespace {

using DesignerShellTest = DesignerTest;

TEST_F(DesignerShellTest, CaptionSizeAndPages) {
    EXPECT_EQ(designer().windowTitle(), "Parvello Designer");
    // The minimum has to fit into 590 pixels, because a layout that needs more would push the
    // window past the exact size expected after `show()`.
    EXPECT_LE(designer().minimumSizeHint().width(), 590);
    designer().show();
    EXPECT_EQ(designer().size(), QSize(590, 606));
    auto* pages = child<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Presentation");
    EXPECT_EQ(pages->tabText(1), "Slide");
    EXPECT_EQ(pages->tabText(2), "Options");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(mv()->thumbnailSize(), QSize(209, 156));
}

TEST_F(DesignerShellTest, ToolButtonsInOrderWithTheirHints) {
    // Each row holds an object name and its hint, in tool bar order. Rows are compared by
    // position, so a new button needs its row at the same place, and the hints must match letter
    // for letter.
    const std::pair<const char*, const char*> expected[] = {
        {"btnOpen", "Open slide show"},
        {"btnSave", "Save slide Show"},
        {"ToolButton4", "Print Slide(s) - Ctr + P"},
        {"btnAdd", "Add New Slide"},
        {"btnscan", "Acquire"},
        {"ToolButton5", "Capture Slide"},
        {"btnpaste", "Paste From clipboard"},
        {"ToolButton2", "Copy to Clipboard"},
        {"ToolButton1", "View Slide"},
        {"btnmail", "EMail selected slides"},
        {"ToolButton6", "Delete Selected"},
        {"ToolButton12", "Move Selected Down"},
        {"ToolButton13", "Move Selected Up"},
        {"ToolButton18", "Play Slide Show"},
        {"btnExit", "Exit Parvello (Alt + X)"},
    };
    // A separator is an action too, but its widget is not a `QToolButton`, so the cast drops it
    // and only real buttons are counted.
    QList<QToolButton*> buttons;
    for (QAction* action : child<QToolBar>("ToolBar1")->actions())
        if (auto* button =
                qobject_cast<QToolButton*>(child<QToolBar>("ToolBar1")->widgetForAction(action)))
            buttons.append(button);
    // This must stop the test, since the loop below indexes `buttons` up to the length of the
    // table.
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(buttons[int(i)]->objectName(), expected[i].first);
        EXPECT_EQ(buttons[int(i)]->toolTip(), expected[i].second);
        EXPECT_EQ(buttons[int(i)]->accessibleName(), expected[i].second);
        // Buttons that a `QToolBar` creates for its actions take no keyboard focus by default, so
        // the designer has to grant it to each one.
        EXPECT_TRUE(buttons[int(i)]->focusPolicy() & Qt::TabFocus) << expected[i].first;
    }
    EXPECT_EQ(child<QAction>("aExit")->text(), "E&xit Parvello (Alt + X)");
    EXPECT_EQ(child<QAction>("aPrint")->shortcut(), QKeySequence("Ctrl+P"));
}

// The capture entries stay disabled until `setCaptureAvailable(true)`, and from then on they only
// emit signals that tell which kind of capture is wanted.
TEST_F(DesignerShellTest, CaptureEntriesWaitForACaptureService) {
    auto* captureMenu = child<QMenu>("mnCapt");
    QStringList captions;
    for (QAction* action : captureMenu->actions()) {
        if (action->isSeparator())
            continue;
        captions.append(action->text());
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // A menu shows the text after a tab in its shortcut column without registering a shortcut, so
    // F2 to F4 are only announced here.
    EXPECT_EQ(captions,
              (QStringList{"&Area\tF2", "&Fixed Area (Previous Selected Area)\tF3", "&Object\tF4",
                           "Active &Window (Alt + PrintScreen)", "&Desktop   (PrintScreen)",
                           "&Scrolling capture (Shift + PrintScreen)",
                           "&Record Steps (Ctrl + PrintScreen)"}));

    std::vector<CaptureKind> requested;
    QObject::connect(&designer(), &DesignerWindow::captureRequested,
                     [&](CaptureKind kind) { requested.push_back(kind); });
    int stepsRequested = 0;
    QObject::connect(&designer(), &DesignerWindow::stepsRequested, [&] { ++stepsRequested; });
    // A disabled action ignores `trigger()`, so capturing has to be made available before the
    // entries are tried.
    designer().setCaptureAvailable(true);
    // This index counts separators as well, which the loop above skipped. Desktop is the fifth
    // caption and also the fifth action, so no separator may be put before it.
    captureMenu->actions().at(4)->trigger();
    child<QMenu>("PopupMenu1")->actions().at(0)->trigger();
    EXPECT_EQ(requested, (std::vector<CaptureKind>{CaptureKind::Desktop, CaptureKind::Area}));
    // The main menu and the popup menu have an action each for recording steps, and both end in
    // the same signal, hence the count of 2.
    child<QAction>("mnSteps")->trigger();
    child<QAction>("puSteps")->trigger();
    EXPECT_EQ(stepsRequested, 2);
    // While recording, the same entries stop it.
    designer().showRecordingSteps(true, 3);
    EXPECT_EQ(child<QAction>("mnSteps")->text(), "Stop &Recording Steps (Ctrl + PrintScreen)");
    designer().showRecordingSteps(false, 3);
    EXPECT_EQ(child<QAction>("mnSteps")->text(), "&Record Steps (Ctrl + PrintScreen)");
}

TEST_F(DesignerShellTest, TrayMenuNamesHideOrShowAfterTheWindow) {
    auto* tray = designer().findChild<DesignerTray*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->RxTrayIcon1->toolTip(), "Parvello ");
    // The caption is read after a refresh, once with the window hidden and once with it shown, and
    // names what the entry would do next.
    tray->refreshMenu();
    EXPECT_EQ(tray->Hide1->text(), "&Show");
    designer().show();
    tray->refreshMenu();
    EXPECT_EQ(tray->Hide1->text(), "&Hide");
    EXPECT_EQ(tray->Exit1->text(), "E&xit ");
    EXPECT_EQ(tray->Exit1->toolTip(), "Exit Parvello ");
}

TEST_F(DesignerShellTest, WithoutANotificationAreaTheCloseBoxAsksWhetherToQuit) {
    designer().start();
    EXPECT_TRUE(designer().isVisible()) << "nothing else would lead back to the program";
    // The same close is tried with both answers: a no leaves the window open and the program
    // running, a yes hides it and marks the designer as exiting.
    dialogs.quitAnswer = false;
    designer().close();
    EXPECT_EQ(dialogs.quitAsked, 1);
    EXPECT_TRUE(designer().isVisible());
    EXPECT_FALSE(designer().isExiting());

    dialogs.quitAnswer = true;
    designer().close();
    EXPECT_TRUE(designer().isExiting());
    EXPECT_FALSE(designer().isVisible());
}

TEST_F(DesignerShellTest, WithANotificationAreaTheCloseBoxOnlyHides) {
    // This test builds a window from services of its own instead of using the fixture's, whose
    // close box asks before quitting.
    auto window = std::make_unique<DesignerWindow>(DesignerServices{
        settings, dialogs, nullptr, {}, {}, true, nullptr, nullptr, mailFolder, {}});
    window->show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isExiting());
    EXPECT_EQ(dialogs.quitAsked, 0);
    // One command works both ways: the hidden window comes up on the first call and goes away on
    // the second.
    window->hideOrShow();
    EXPECT_TRUE(window->isVisible());
    window->hideOrShow();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesignerShellTest, AnyWindowBroughtBackFromTheTaskBarBringsTheDesigner) {
    EXPECT_FALSE(designer().isVisible());
    // This widget has no parent and is never handed to the designer, so the designer must notice
    // state changes of windows it does not know.
    QWidget other;
    other.setWindowState(Qt::WindowMinimized);
    other.show();
    other.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(designer().isVisible());
}

TEST_F(DesignerShellTest, FunctionKeysCaptureOnReleaseFromAnyControl) {
    designer().show();
    QApplication::setActiveWindow(&designer());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer()));
    std::vector<CaptureKind> requested;
    QObject::connect(&designer(), &DesignerWindow::captureRequested,
                     [&](CaptureKind kind) { requested.push_back(kind); });
    designer().setCaptureAvailable(true);
    auto* label = child<QLineEdit>("Edit4");
    label->setFocus();

    QTest::keyPress(label, Qt::Key_F2);
    // Nothing may start until the key is let go, so the press and the release are sent apart here.
    EXPECT_TRUE(requested.empty()) << "a capture started on the key's press";
    QTest::keyRelease(label, Qt::Key_F2);
    QTest::keyClick(label, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(label, Qt::Key_F4);
    QTest::keyClick(label, Qt::Key_F4, Qt::ControlModifier);
    QTest::keyClick(label, Qt::Key_F5);
    // The last argument marks the release as an automatic repeat, which the `QTest` key helpers
    // cannot do. A key held down must not ask for one capture after another.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(label, &repeated);
    // The keys give four captures: Shift does not stop F3, the two F4 clicks yield a single
    // Object, and the repeated release adds no second Area.
    EXPECT_EQ(requested, (std::vector<CaptureKind>{CaptureKind::Area, CaptureKind::FixedArea,
                                                   CaptureKind::Object, CaptureKind::Desktop}));
    EXPECT_TRUE(label->text().isEmpty());
}

TEST_F(DesignerShellTest, AfterACaptureTheKeyboardIsOnTheSlides) {
    designer().show();
    QApplication::setActiveWindow(&designer());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer()));
    // The focus is put on another control first, so that finding it on the slides later proves
    // that it was moved.
    child<QSpinBox>("SpinEdit1")->setFocus();
    designer().showMinimized();
    designer().addPicture(colouredPicture(30, 20, 90));
    designer().restoreAfterCapture();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer()));
    EXPECT_EQ(QApplication::focusWidget(), mv());
    EXPECT_EQ(mv()->currentRow(), 0);
}

TEST_F(DesignerShellTest, ANotificationAreaThatAppearsLaterGetsTheIcon) {
    auto* tray = designer().findChild<DesignerTray*>();
    designer().start();
    EXPECT_FALSE(tray->isShown());
    EXPECT_TRUE(designer().isVisible());

    // The icon comes and goes while the program runs. The window is closed in between, so that
    // losing the icon finds it hidden and has to bring it back.
    designer().setTrayAvailable(true);
    EXPECT_TRUE(tray->isShown());
    designer().close();
    EXPECT_FALSE(designer().isVisible()) << "with an icon to come back to, closing only hides";
    EXPECT_EQ(dialogs.quitAsked, 0);

    designer().setTrayAvailable(false);
    EXPECT_FALSE(tray->isShown());
    EXPECT_TRUE(designer().isVisible()) << "the window is all that is left to reach the program";
}

TEST_F(DesignerShellTest, TheTrayWatchReportsEachChange) {
    bool there = false;
    // The watch asks the function every 5 milliseconds. It reads `there` by reference, so the test
    // changes the answer simply by setting the variable.
    TrayWatch watch([&] { return there; }, std::chrono::milliseconds(5));
    std::vector<bool> reported;
    QObject::connect(&watch, &TrayWatch::availabilityChanged,
                     [&](bool available) { reported.push_back(available); });
    EXPECT_FALSE(watch.isAvailable());
    there = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.size() == 1; }));
    // About six checks fit into this wait without a change. If they reported anything, the final
    // list would hold more than one true and one false.
    QTest::qWait(30);
    there = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.size() == 2; }));
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(DesignerShellTest, StatusNotesShowBesideTheProgressBarWithoutWideningTheWindow) {
    designer().show();
    const int width = designer().minimumSizeHint().width();
    // At 300 characters the note is far wider than the window, so a label that claimed room for
    // its text would raise the minimum width.
    const QString note(300, QLatin1Char('x'));
    designer().showStatusMessage(note);
    EXPECT_EQ(designer().statusMessage(), note);
    EXPECT_EQ(designer().minimumSizeHint().width(), width);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(child<QLabel>("lstatus"));
    ASSERT_NE(label, nullptr);
    // Even where the label has no room for the whole note, a screen reader must still get all of
    // it.
    EXPECT_EQ(label->text(QAccessible::Name), note);
}

TEST_F(DesignerShellTest, AltXEndsTheProgramFromAnyControl) {
    designer().show();
    QApplication::setActiveWindow(&designer());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer()));
    auto* label = child<QLineEdit>("Edit4");
    label->setFocus();
    // A plain X is typed first, to show that it is Alt that makes the key end the program.
    QTest::keyClick(label, Qt::Key_X);
    EXPECT_FALSE(designer().isExiting()) << "X without Alt";
    QTest::keyClick(label, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(designer().isExiting());
}

TEST_F(DesignerShellTest, HelpWithoutTheManualSaysWhereItWasLookedFor) {
    child<QAction>("Contents1")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("help/index.html"))
        << dialogs.messages.first().toStdString();
}

TEST_F(DesignerShellTest, EveryControlIsNamedAndReachable) {
    designer().show();
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // controls concerned.
    EXPECT_EQ(inaccessibleControls(&designer()), std::vector<std::string>());
}

TEST_F(DesignerShellTest, TheThumbnailColumnIsReachedByTabAndWalkedByArrows) {
    addSlides(3);
    designer().show();
    designer().activateWindow();
    mv()->setFocus();
    mv()->selectOnly(0);
    QTest::keyClick(mv(), Qt::Key_Down);
    EXPECT_EQ(mv()->currentRow(), 1);
    // Rows count from 0 but the text counts from 1, so row 1 of three slides reads "2 of 3".
    EXPECT_EQ(countText(), "2 of 3");
    EXPECT_EQ(mv()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

// A bar that was busy for a single item goes back to rest and stops moving: the busy animation
// would otherwise repaint an idle designer for good.
TEST(DesignerProgress, ABarThatWasBusyStopsMovingWhenTheWorkEnds) {
    // Counts its repaints and passes each one on, so the bar still draws and animates as usual.
    struct CountingBar : QProgressBar {
        int paints = 0;
        void paintEvent(QPaintEvent* event) override {
            ++paints;
            QProgressBar::paintEvent(event);
        }
    } bar;
    bar.resize(200, 16);
    bar.show();
    Progress progress(&bar);
    progress.start(1);
    QTest::qWait(150);
    ASSERT_GT(bar.paints, 1) << "the busy bar moves while the work runs";
    progress.finish();
    // The repaint caused by `finish()` itself may still be due, so it gets time to happen before
    // the count starts again from zero.
    QTest::qWait(100);
    bar.paints = 0;
    QTest::qWait(500);
    EXPECT_EQ(bar.paints, 0);
    EXPECT_EQ(bar.value(), 0);
}

} // namespace
} // namespace parvello::test
