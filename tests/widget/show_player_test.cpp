// The show player opened from the designer, on Qt's offscreen platform: what it shows, its
// buttons, keys and timer, with slides added in the designer and with a presentation made by
// parvello-tool.

#include "accessibility_check.h"
#include "designer/designer_actions.h"
#include "designer_fixture.h"
#include "playback/show/show_player.h"
#include "playback/show/slide_screen.h"
#include "support/hostile_labels.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sys/wait.h>
#include <unistd.h>

namespace parvello::test {
namespace {

// Opens the player through the designer, as a user would, and reaches its controls by object name.
// The player belongs to the designer and outlives its own closing, so the helpers fetch it anew
// and the teardown merely closes it.
class ShowPlayerTest : public DesignerTest {
protected:
    void SetUp() override { designer().show(); }
    void TearDown() override { player()->close(); }

    ShowPlayer* player() { return designer().showPlayer(); }
    // A missing part is recorded as a failure and null is returned, since the fatal assertions of
    // gtest cannot be used in a function that returns a value. Callers that dereference the result
    // would then crash.
    template <typename T> T* part(const char* name) {
        T* found = player()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void play() {
        // With an empty list the player stays hidden, so waiting for its window would just run
        // into the timeout.
        designer().findChild<QAction*>("ToolButton18Action")->trigger();
        if (player()->isVisible()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(player()));
        }
    }
    int current() { return player()->sequence().current(); }
    QString label() { return part<QLabel>("pnllabel")->text(); }
    // The pixel in the middle of the screen, where every slide's middle lands.
    QRgb middle() {
        const SlideScreen* screen = player()->screen();
        const QImage& image = screen->image();
        // Zero stands for a slide without an image; it is fully transparent, unlike any seed
        // colour.
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The offscreen platform activates no window, so the keys go where the player's focus is.
        QWidget* target = player()->focusWidget() ? player()->focusWidget() : player();
        QTest::keyClick(target, static_cast<Qt::Key>(qtKey), modifiers);
    }
    QTimer* timer() { return player()->timer(); }
    // Values go to the slides in order from the first, in hundredths of a second, so there must be
    // at least as many slides as values.
    void setDurations(std::initializer_list<int> durations) {
        int i = 0;
        for (int duration : durations)
            model().presentation().slide(i++).duration = duration;
    }
    // The number counts from one: slide 1 has red 10 and green 245. Each step changes both
    // channels, so neighbouring slides can be told apart.
    static QRgb seedColour(int number) { return qRgb(10 * number, 255 - 10 * number, 40); }
};

TEST_F(ShowPlayerTest, AnEmptyListOpensNothing) {
    play();
    EXPECT_FALSE(player()->isVisible());
}

TEST_F(ShowPlayerTest, OpensPausedOnTheFirstSlideCoveringTheScreen) {
    addSlides(3);
    play();
    ASSERT_TRUE(player()->isVisible());
    EXPECT_EQ(player()->windowTitle(), "Parvello. Play Show");
    EXPECT_TRUE(player()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(player()->isFullScreen());
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(label(), "slide1.png");
    EXPECT_EQ(player()->screen()->image().size(), QSize(41, 30)) << "at its own size";
    // The mask keeps red and green, the two channels that vary with the slide number, and drops
    // alpha and blue.
    EXPECT_EQ(middle() & 0xffff00u, seedColour(1) & 0xffff00u);
    // A first opening is paused with neither button down; the pause button is found pressed on a
    // later opening.
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(part<QToolButton>("btnrun")->isChecked());
    EXPECT_FALSE(part<QToolButton>("btnstop")->isChecked());
    EXPECT_EQ(part<QFrame>("ToolBar1")->height(), 37);
    // Focus rests on the bar, not on one of its buttons, when the player opens.
    EXPECT_EQ(player()->focusWidget(), part<QFrame>("ToolBar1"));
    EXPECT_EQ(player()->screen()->background(), mv()->palette().color(QPalette::Base))
        << "the designer's background colour";
}

TEST_F(ShowPlayerTest, EveryControlHasItsHintAndTheLabelPanelFillsTheBar) {
    addSlides(1);
    play();
    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {{"btnrun", "Play"},
                   {"btnstop", "Pause"},
                   {"btnrew", "Rewind( Go to first slide)"},
                   {"btnprev", "Previous Slide"},
                   {"btnnext", "Next Slide"},
                   {"btnlast", "Last Slide"},
                   {"btnquit", "Exit"}};
    for (const auto& b : buttons) {
        auto* button = part<QAbstractButton>(b.name);
        EXPECT_EQ(button->toolTip(), b.hint) << b.name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << b.name;
        EXPECT_EQ(button->height(), 31) << b.name;
    }
    EXPECT_EQ(part<QPushButton>("btnquit")->text(), "Quit");
    EXPECT_EQ(inaccessibleControls(part<QFrame>("ToolBar1")), std::vector<std::string>());
    EXPECT_EQ(part<QPushButton>("btnquit")->width(), 72);

    auto* bar = part<QFrame>("ToolBar1");
    auto* panel = part<QLabel>("pnllabel");
    EXPECT_EQ(panel->x(), 313);
    // The panel starts at 313 and stops 5 pixels short of the bar's right edge. At a bar width of
    // 1000 that gives 1000 - 313 - 5 = 682, and the panel must follow the resize without the
    // window itself changing.
    EXPECT_EQ(panel->width(), bar->width() - 313 - 5);
    bar->resize(1000, bar->height());
    EXPECT_EQ(panel->width(), 682);
}

// The panel must look exactly like a label that shows the text as it is: markup drawn bold or
// large, a picture loaded from a local file or text lost to a tag all look different.
TEST_F(ShowPlayerTest, EveryLabelShowsAsTyped) {
    const auto& labels = hostileLabels();
    addSlides(static_cast<int>(labels.size()));
    // The labels are set before the player opens, one to each slide, so the slide index also
    // selects the expected label.
    for (std::size_t i = 0; i < labels.size(); ++i)
        model().editSlide(static_cast<int>(i),
                          [&](trslide& slide) { slide.label = labels[i].text; });
    play();
    auto* panel = part<QLabel>("pnllabel");
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i].name);
        ASSERT_EQ(current(), static_cast<int>(i));
        EXPECT_EQ(label().toStdString(), labels[i].oneLine);
        // The same panel with the label set as plain text by hand: any difference is markup.
        const QImage shown = panel->grab().toImage();
        const Qt::TextFormat format = panel->textFormat();
        const QString text = panel->text();
        panel->setTextFormat(Qt::PlainText);
        panel->setText(QString::fromStdString(labels[i].oneLine));
        EXPECT_EQ(shown, panel->grab().toImage()) << "drawn unlike plain text";
        // The player's own format is put back before moving on; otherwise the next label would be
        // drawn as plain text and the comparison would prove nothing.
        panel->setTextFormat(format);
        panel->setText(text);
        // After the last label this has no further slide to go to and leaves the position alone.
        key(Qt::Key_Right);
    }
}

// The steps include a next on the last slide and a previous on the first, both of which stay put
// instead of wrapping round. Position, label and drawn picture are compared each time, so none of
// them can lag behind the others.
TEST_F(ShowPlayerTest, ButtonsMoveThroughTheSlides) {
    addSlides(3);
    play();
    const struct {
        const char* button;
        int expected;
    } steps[] = {{"btnnext", 1}, {"btnlast", 2}, {"btnnext", 2}, {"btnprev", 1},
                 {"btnrew", 0},  {"btnprev", 0}, {"btnlast", 2}};
    for (const auto& step : steps) {
        part<QAbstractButton>(step.button)->click();
        EXPECT_EQ(current(), step.expected) << step.button;
        EXPECT_EQ(label(), QString("slide%1.png").arg(step.expected + 1)) << step.button;
        EXPECT_EQ(middle() & 0xffff00u, seedColour(step.expected + 1) & 0xffff00u) << step.button;
    }
    part<QPushButton>("btnquit")->click();
    EXPECT_FALSE(player()->isVisible());
}

// Modifiers make no difference to the navigation keys, and the steps build on one another: Right
// twice reaches slide index 2, where Down has nowhere to go, Home returns to 0, End goes to 2,
// then Left and Up step back to 0.
TEST_F(ShowPlayerTest, KeysActWhereverTheFocusIs) {
    addSlides(3);
    play();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } steps[] = {{Qt::Key_Right, Qt::NoModifier, 1},     {Qt::Key_Right, Qt::ShiftModifier, 2},
                 {Qt::Key_Down, Qt::ControlModifier, 2}, {Qt::Key_Home, Qt::NoModifier, 0},
                 {Qt::Key_End, Qt::AltModifier, 2},      {Qt::Key_Left, Qt::NoModifier, 1},
                 {Qt::Key_Up, Qt::ShiftModifier, 0},     {Qt::Key_Escape, Qt::NoModifier, 0}};
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(current(), step.expected) << step.key;
    }
    EXPECT_TRUE(player()->isVisible()) << "Escape does not close the player";
    // Qt normally uses the arrow keys to move focus between buttons, so the player has to take
    // them before the focused button does.
    part<QToolButton>("btnnext")->setFocus();
    key(Qt::Key_Right);
    EXPECT_EQ(current(), 1) << "a focused button does not take the arrows";
    // X closes the player with or without Shift.
    key(Qt::Key_X, Qt::ShiftModifier);
    EXPECT_FALSE(player()->isVisible());
}

TEST_F(ShowPlayerTest, PlaysEachSlideForItsDurationAndStopsOnTheLast) {
    addSlides(3);
    // 10 ms, then the default of 3 hundredths, then 20 ms.
    child<QSpinBox>("SpinEdit1")->setValue(3);
    // A duration of 0 takes the spin box's value, so the three slides last 10, 30 and 20 ms.
    setDurations({1, 0, 2});
    play();
    // The interval is already set while the show is paused; pressing play merely starts the timer.
    EXPECT_EQ(timer()->interval(), 10);
    // Attached after opening, so the first slide's own presentation is not counted. The two
    // signals left are the advances to indexes 1 and 2.
    QSignalSpy presented(player(), &ShowPlayer::slidePresented);
    part<QToolButton>("btnrun")->click();
    EXPECT_TRUE(part<QToolButton>("btnrun")->isChecked());
    EXPECT_TRUE(timer()->isActive());
    // The show takes some tens of milliseconds; the three seconds are an upper limit for a slow
    // machine, and the wait ends as soon as the pause button goes down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return part<QToolButton>("btnstop")->isChecked(); }, 3000));
    EXPECT_EQ(current(), 2);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(part<QToolButton>("btnrun")->isChecked());
    ASSERT_EQ(presented.size(), 2);
    EXPECT_EQ(presented[0][0].toInt(), 1);
    EXPECT_EQ(presented[1][0].toInt(), 2);
}

TEST_F(ShowPlayerTest, IntervalFollowsTheDurationRule) {
    addSlides(3);
    // With a default of 0, a slide duration of 0 has nothing to fall back on and yields no
    // interval.
    child<QSpinBox>("SpinEdit1")->setValue(0);
    setDurations({0, -1, 250});
    play();
    part<QToolButton>("btnrun")->click();
    EXPECT_FALSE(timer()->isActive()) << "no interval: the show stays on this slide";
    key(Qt::Key_Right);
    EXPECT_FALSE(timer()->isActive()) << "a negative duration stays as well";
    key(Qt::Key_Right);
    // The show is still in play mode although the timer stood idle on the first two slides, so
    // reaching a slide with a duration starts it without another press. 250 hundredths are 2500
    // ms.
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 2500);
}

TEST_F(ShowPlayerTest, ClosingStopsTheAdvanceAndTheNextOpeningStartsPaused) {
    addSlides(3);
    // A second per slide is long enough that the timer should not fire by itself between the steps
    // of this test.
    setDurations({100, 100, 100});
    play();
    part<QToolButton>("btnrun")->click();
    key(Qt::Key_Right);
    ASSERT_TRUE(timer()->isActive());
    key(Qt::Key_X);
    EXPECT_FALSE(timer()->isActive()) << "a hidden player must not tick";
    // Kept to show that the second opening resets the same object: it is back on the first slide
    // and paused, although it was closed while playing on the second.
    ShowPlayer* first = player();
    play();
    EXPECT_EQ(player(), first) << "the player is reused";
    EXPECT_EQ(current(), 0);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_TRUE(part<QToolButton>("btnstop")->isChecked());
}

TEST_F(ShowPlayerTest, ASlideGoneWhileTheShowRunsShowsAMessage) {
    addSlides(3);
    play();
    // A capture hot key can change the list under the open player.
    model().presentation().remove(2);
    // The player's sequence still counts three slides, so End goes to index 2, which the
    // presentation no longer has. The message counts from one and calls it Slide 3.
    key(Qt::Key_End);
    EXPECT_EQ(current(), 2);
    EXPECT_TRUE(player()->screen()->image().isNull());
    EXPECT_TRUE(player()->screen()->message().contains("Slide 3")) << "the show goes on";
    // A slide that still exists must be drawn again, with no trace of the earlier failure.
    key(Qt::Key_Home);
    EXPECT_FALSE(player()->screen()->image().isNull());
}

TEST_F(ShowPlayerTest, PlaysAPresentationMadeByTheTool) {
    const std::filesystem::path show = dir / "made.pvs";
    // The program's path doubles as its first argument. The arguments are complete before the
    // fork, so the child has little left to do before it is replaced.
    std::vector<std::string> args{PARVELLO_TOOL, "make", show.string(), "--duration", "7"};
    for (int i = 1; i <= 2; ++i)
        args.push_back(writePicture("made" + std::to_string(i) + ".png", 60 + i, 40,
                                    static_cast<std::uint8_t>(10 * i))
                           .toStdString());
    const pid_t pid = fork();
    if (pid == 0) {
        // The pointers refer to the strings in args, which stay alive until execv, and the list
        // must end in a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached if execv fails. _exit leaves without running the destructors and exit handlers
        // copied from the test process, and the status of 127 fails the assertion in the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Stands in for the answer of the file dialog, so opening needs no user.
    dialogs.openName = QString::fromStdString(show.string());
    designer().openPresentation();
    ASSERT_EQ(model().count(), 2);
    play();
    EXPECT_EQ(label(), "made1.png");
    EXPECT_EQ(player()->screen()->image().size(), QSize(61, 40));
    // The 7 given to the tool is in hundredths of a second and comes back as 70 ms.
    EXPECT_EQ(timer()->interval(), 70);
    key(Qt::Key_End);
    EXPECT_EQ(label(), "made2.png");
    // Red alone is compared: it carries the seed of 10 * 2 = 20 passed when the second picture was
    // written.
    EXPECT_EQ(middle() & 0xff0000u, seedColour(2) & 0xff0000u);
}

} // namespace
} // namespace parvello::test
