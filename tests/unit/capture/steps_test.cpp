// Recording steps without a desktop: the label wording as a table of cases, the grouping of
// clicks and keys into steps, and the recorder's order, privacy and failures with a fake screen
// and a fake accessibility tree.

#include "capture/steps_recording.h"
#include "capture_fakes.h"
#include "support/hostile_labels.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

// One row of the wording table: a step and the exact text expected for it. The name is printed
// only when the comparison fails, to say in words which row it was.
struct LabelCase {
    const char* name;
    StepDescription step;
    const char* label;
};

// Builds a description from just the parts a case cares about. Parts left out stay empty strings,
// and the label then skips them.
StepDescription step(StepAction action, std::string control = {}, std::string role = {},
                     std::string window = {}) {
    StepDescription d;
    d.action = action;
    d.control = std::move(control);
    d.role = std::move(role);
    d.window = std::move(window);
    return d;
}

// The text is passed in even when hidden is true, so a password case shows that the label drops
// text it was really given. The keys argument names the key that ended the typing, such as Enter,
// and is empty when there was none.
StepDescription typed(std::string text, std::string control, std::string role, std::string window,
                      bool hidden = false, std::string keys = {}) {
    StepDescription d =
        step(StepAction::Type, std::move(control), std::move(role), std::move(window));
    d.typed = std::move(text);
    d.hidden = hidden;
    d.keys = std::move(keys);
    return d;
}

// The chord arrives ready made, for example Ctrl+S. No control is set, so the label can name only
// the window.
StepDescription pressed(std::string keys, std::string window) {
    StepDescription d = step(StepAction::Press, {}, {}, std::move(window));
    d.keys = std::move(keys);
    return d;
}

// Sets neither control nor window, which leaves the point as the only thing the label can name.
StepDescription at(StepAction action, int x, int y) {
    StepDescription d = step(action);
    d.point = ScreenPoint{x, y};
    return d;
}

StepDescription noted(StepDescription d, std::string note) {
    d.note = std::move(note);
    return d;
}

TEST(StepLabel, ReadsAsAPersonWritesTheStep) {
    // The rows walk down what a label falls back on: the control with its role, the window title,
    // the point, and for a capture the desktop. Typing into a named control leaves the window out,
    // a password field's role is not written, and a frame that repeats the title is dropped. The
    // last rows feed in awkward text: control characters inside a name become one space and vanish
    // at its end, direction overrides are removed, and a byte that is not UTF-8 becomes U+FFFD.
    const LabelCase cases[] = {
        {"button", step(StepAction::LeftClick, "Save", "push button", "notes.txt - Text Editor"),
         R"(Left click on "Save" (push button) in "notes.txt - Text Editor")"},
        {"double click", step(StepAction::DoubleClick, "report.pdf", "list item", "Files"),
         R"(Double click on "report.pdf" (list item) in "Files")"},
        {"nothing exposed", step(StepAction::RightClick, {}, {}, "Terminal"),
         R"(Right click in "Terminal")"},
        {"a frame says nothing", step(StepAction::MiddleClick, "Terminal", "frame", "Terminal"),
         R"(Middle click in "Terminal")"},
        {"drag", step(StepAction::Drag, "Volume", "slider", "Mixer"),
         R"(Drag on "Volume" (slider) in "Mixer")"},
        {"no title either", at(StepAction::LeftClick, 640, 480), "Left click at (640, 480)"},
        {"typing", typed("hello world", "Search", "text", "Files"),
         R"(Type "hello world" in "Search" (text))"},
        {"typing, nothing exposed", typed("ls -l", {}, {}, "Terminal"),
         R"(Type "ls -l" in "Terminal")"},
        {"typing ended by Enter", typed("cats", "Search", "text", "Files", false, "Enter"),
         R"(Type "cats" in "Search" (text) and press Enter)"},
        {"password", typed("secret", "Password", "password text", "Log in", true),
         R"(Type (hidden) in "Password")"},
        {"hidden, nothing exposed", typed("secret", {}, {}, "Terminal", true),
         R"(Type (hidden) in "Terminal")"},
        {"shortcut", pressed("Ctrl+S", "notes.txt - Text Editor"),
         R"(Press Ctrl+S in "notes.txt - Text Editor")"},
        {"capture now", step(StepAction::Capture, {}, {}, "Files"), R"(Capture in "Files")"},
        {"capture now, no window", step(StepAction::Capture), "Capture of the desktop"},
        {"note", noted(step(StepAction::LeftClick, "OK", "push button", "Setup"), "Finish"),
         R"(Finish: Left click on "OK" (push button) in "Setup")"},
        {"control characters", step(StepAction::LeftClick, "Sa\tve\n\x01", "push button", "A\r\nB"),
         R"(Left click on "Sa ve" (push button) in "A B")"},
        {"direction overrides", step(StepAction::LeftClick, "\u202Eevas\u202C", "push button", "W"),
         R"(Left click on "evas" (push button) in "W")"},
        {"right to left", step(StepAction::LeftClick, "שמור", "push button", "עורך"),
         R"(Left click on "שמור" (push button) in "עורך")"},
        {"broken UTF-8",
         step(StepAction::LeftClick,
              "a\xff"
              "b",
              "push button", "W"),
         "Left click on \"a\uFFFDb\" (push button) in \"W\""},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(stepLabel(c.step), c.label) << c.name;
}

TEST(StepLabel, LongNamesAreCutWithAnEllipsis) {
    const std::string title(10000, 'x');
    // The long title serves as both control and window, so each of the two places has to be cut on
    // its own.
    const std::string label = stepLabel(step(StepAction::LeftClick, title, "push button", title));
    // The ellipsis counts towards the limit: MostNameCharacters - 1 letters and one ellipsis make
    // exactly MostNameCharacters characters.
    const std::string cut = std::string(MostNameCharacters - 1, 'x') + "\u2026";
    EXPECT_EQ(label, "Left click on \"" + cut + "\" (push button) in \"" + cut + "\"");
    EXPECT_EQ(cleanLabelText(std::string(5000, 'y') + "\u00e9", 3), "yy\u2026");
    // Outer spaces go before the length is checked, and the length is in characters, not bytes:
    // this word is three characters in five bytes, so it passes a limit of 3 uncut.
    EXPECT_EQ(cleanLabelText("  \u00e9t\u00e9  ", 3), "\u00e9t\u00e9");
    for (const HostileLabel& hostile : hostileLabels()) {
        const std::string clean = cleanLabelText(hostile.text, 40);
        // A UTF-8 character takes at most four bytes, so 40 characters may fill up to 160 bytes.
        EXPECT_LE(clean.size(), 40u * 4) << hostile.name;
        EXPECT_EQ(clean.find('\n'), std::string::npos) << hostile.name;
        // Whatever else, the text keeps its words.
        EXPECT_FALSE(clean.empty()) << hostile.name;
    }
}

TEST(StepLabel, KeysAreNamedAsOnTheKeyboard) {
    // A chord needs both the key's symbol and what it writes: comma is shown as the character it
    // writes, while Return and Next, which write nothing here, become Enter and Page Down.
    // Modifiers come first, Ctrl before Shift, and a letter is shown as a capital even without
    // Shift.
    const struct {
        const char* symbol;
        const char* writes;
        unsigned modifiers;
        const char* chord;
    } cases[] = {
        {"s", "s", ModControl, "Ctrl+S"},
        {"s", "s", ModControl | ModShift, "Ctrl+Shift+S"},
        {"F4", "", ModAlt, "Alt+F4"},
        {"Return", "", 0, "Enter"},
        {"Next", "", ModControl, "Ctrl+Page Down"},
        {"Escape", "", 0, "Esc"},
        {"comma", ",", ModControl, "Ctrl+,"},
        {"l", "l", ModSuper, "Super+L"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyChord(c.symbol, c.writes, c.modifiers), c.chord) << c.symbol;
}

// The defaults describe a window of another program. Tests set ours to true for windows whose
// input must not be recorded.
DesktopWindow window(std::string title, int pid = 100, bool ours = false) {
    return {std::move(title), pid, ours};
}

DesktopInput press(int x, int y, std::chrono::milliseconds time,
                   PointerButton button = PointerButton::Left, DesktopWindow w = window("Files")) {
    DesktopInput input;
    input.kind = DesktopInput::Kind::Press;
    input.time = time;
    input.button = button;
    input.at = {x, y};
    input.window = std::move(w);
    return input;
}

// Reuses press but passes an empty window, so a click's label can only have its window title from
// the press, not from the release.
DesktopInput release(int x, int y, std::chrono::milliseconds time,
                     PointerButton button = PointerButton::Left) {
    DesktopInput input = press(x, y, time, button, {});
    input.kind = DesktopInput::Kind::Release;
    return input;
}

DesktopInput key(std::string symbol, std::string text, std::chrono::milliseconds time,
                 unsigned modifiers = 0, DesktopWindow w = window("Files")) {
    DesktopInput input;
    input.kind = DesktopInput::Kind::Key;
    input.time = time;
    input.key = std::move(symbol);
    // Has to read text before the line below moves it away. With Shift held, keyText stays empty
    // while text is still filled in.
    input.keyText = modifiers & ModShift ? "" : text;
    input.text = std::move(text);
    input.modifiers = modifiers;
    input.window = std::move(w);
    return input;
}

// Answers at once or when told, like the thread that asks the accessibility tree.
class FakeLookups final : public StepLookups {
public:
    // When not holding, done runs inside this call, so the recorder gets its answer before input()
    // returns. When holding, the answer waits in held until a test runs it. The unnamed int plays
    // no part in the answer.
    void lookUp(StepOpened::Lookup kind, ScreenPoint point, int,
                std::function<void(Result<std::optional<AccessibleControl>>)> done) override {
        // The answer is fixed at the moment of asking. A test may change focused afterwards, and
        // an answer already held still reports the old field, which is how a test can tell when
        // the question was put.
        Result<std::optional<AccessibleControl>> answer =
            kind == StepOpened::Lookup::AtPoint ? atPoint(point) : focused;
        if (holding)
            held.push_back([done, answer] { done(answer); });
        else
            done(answer);
    }
    // By default the lookup succeeds but finds no control, which is a different answer from an
    // Error. Labels then name only the window.
    std::function<Result<std::optional<AccessibleControl>>(ScreenPoint)> atPoint = [](ScreenPoint) {
        return std::optional<AccessibleControl>();
    };
    Result<std::optional<AccessibleControl>> focused = std::optional<AccessibleControl>();
    bool holding = false;
    // Answers not yet given, in the order they were asked for. Tests run them forwards or
    // backwards; running them calls back into the recorder, so it must still exist.
    std::vector<std::function<void()>> held;
};

class StepRecordingTest : public ::testing::Test {
protected:
    // Recording to the desktop has already started when a test body begins. The callbacks only
    // note what they are given: a count of covered pictures, the steps handed on, and the numbers
    // of steps relabelled later.
    StepRecordingTest()
        : grabber(log), recording(
                            grabber, lookups, [this](Picture&, const ScreenArea&) { ++covered; },
                            [this](RecordedStep s) { steps.push_back(std::move(s)); },
                            [this](int number, const std::string& label) {
                                relabelled.push_back(number);
                                // Step numbers start at 1 and have no gaps, so step 2 is at index
                                // 1. A number that was not handed on yet makes at() throw instead
                                // of changing the wrong step.
                                steps.at(std::size_t(number) - 1).label = label;
                            },
                            [] {}) {
        recording.start(StepTarget::Desktop);
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const RecordedStep& s : steps)
            out.push_back(s.label);
        return out;
    }
    // Press and release at one spot, 50 ms apart, so the movement is zero and it can never count
    // as a drag.
    void click(int x, int y, std::chrono::milliseconds time,
               PointerButton button = PointerButton::Left) {
        recording.input(press(x, y, time, button));
        recording.input(release(x, y, time + 50ms, button));
    }

    Log log;
    FakeGrabber grabber;
    FakeLookups lookups;
    int covered = 0;
    std::vector<RecordedStep> steps;
    std::vector<int> relabelled;
    // Declared last because it is given the grabber and lookups and its callbacks write to the
    // members above: these are built before it and destroyed after it.
    StepRecording recording;
};

TEST_F(StepRecordingTest, ClicksTypingAndShortcutsBecomeStepsInOrder) {
    // The position picks the control: x below 20 is the Save button, anything else the list item
    // report.pdf.
    lookups.atPoint = [](ScreenPoint p) {
        return std::optional<AccessibleControl>(AccessibleControl{
            p.x < 20 ? "Save" : "report.pdf", p.x < 20 ? "push button" : "list item", false});
    };
    lookups.focused = std::optional<AccessibleControl>(AccessibleControl{"Search", "text", false});
    click(10, 10, 1000ms);
    ASSERT_EQ(steps.size(), 1u) << "a left click is handed on at its release";
    click(30, 30, 2000ms);
    ASSERT_EQ(steps.size(), 2u);
    click(31, 30, 2200ms); // the second click of a double click relabels the step handed on
    EXPECT_EQ(relabelled, std::vector<int>{2});
    recording.input(key("h", "h", 2300ms));
    recording.input(key("i", "i", 2400ms));
    recording.input(key("x", "x", 2500ms));
    recording.input(key("BackSpace", "", 2600ms));
    // Only 400 ms after the last key at 2600 ms, so the typing is still open; the tick at 3700 ms
    // is 1100 ms after it and closes the step. BackSpace took the x back, which leaves "hi".
    recording.tick(3000ms);
    ASSERT_EQ(steps.size(), 2u) << "typing is one step until it pauses for a second";
    recording.tick(3700ms);
    recording.input(key("s", "s", 4000ms, ModControl));
    click(40, 30, 5000ms, PointerButton::Right);
    recording.input(press(40, 30, 6000ms));
    // The pointer ends 5 pixels beyond the slack from where it was pressed, which turns the click
    // into a drag.
    recording.input(release(45 + StepGrouping::ClickSlack, 30, 6100ms));
    recording.stop();
    EXPECT_EQ(labels(), (std::vector<std::string>{
                            R"(Left click on "Save" (push button) in "Files")",
                            R"(Double click on "report.pdf" (list item) in "Files")",
                            R"(Type "hi" in "Search" (text))",
                            R"(Press Ctrl+S in "Files")",
                            R"(Right click on "report.pdf" (list item) in "Files")",
                            R"(Drag on "report.pdf" (list item) in "Files")",
                        }));
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].number, int(i) + 1);
    EXPECT_EQ(steps[0].marker, (ScreenPoint{10, 10}));
    EXPECT_FALSE(steps[2].marker) << "typing shows no marker";
    EXPECT_FALSE(steps[3].marker);
    // Five presses, one run of typing and one shortcut make seven actions, but the second click of
    // the double click reuses the picture of step 2, so only six are covered.
    EXPECT_EQ(covered, 6) << "the bar is cut out of every picture";
}

TEST_F(StepRecordingTest, NothingTypedIntoAPasswordFieldIsKept) {
    // The field counts as a password by its role or by a telling name; the second row has an
    // ordinary role and a false flag, so only the name can hide it. An error or an empty answer
    // hides the text too, because nothing then shows that the field is an ordinary one, and the
    // label falls back to the window.
    const struct {
        const char* name;
        Result<std::optional<AccessibleControl>> field;
        const char* label;
    } cases[] = {
        {"password role", std::optional(AccessibleControl{"Password", "password text", true}),
         R"(Type (hidden) in "Password")"},
        {"named so", std::optional(AccessibleControl{"Your passphrase", "text", false}),
         R"(Type (hidden) in "Your passphrase")"},
        {"no answer in time", Error{"late"}, R"(Type (hidden) in "Files")"},
        {"no field described", std::optional<AccessibleControl>(), R"(Type (hidden) in "Files")"},
    };
    // Time runs on across the cases, since they share one recorder: the first types from 1010 to
    // 1060 ms and ticks at 3060 ms, the next begins at 3070 ms.
    auto t = 1000ms;
    for (const auto& c : cases) {
        lookups.focused = c.field;
        for (const char* letter : {"s", "e", "c", "r", "e", "t"})
            recording.input(key(letter, letter, t += 10ms));
        recording.tick(t += 2000ms);
        ASSERT_FALSE(steps.empty()) << c.name;
        EXPECT_EQ(steps.back().label, c.label) << c.name;
        EXPECT_EQ(steps.back().label.find("secret"), std::string::npos) << c.name;
    }
}

TEST_F(StepRecordingTest, TheFieldIsAskedForWhenTypingBeginsNotWhenItEnds) {
    // The click that ends the typing moves the focus to a button; the password was typed before.
    lookups.holding = true;
    lookups.focused = std::optional(AccessibleControl{"Password", "password text", true});
    recording.input(key("p", "p", 1000ms));
    // Changed after the first key but before the click. If the recorder asked only when the typing
    // ended, it would get this button and show the password's text.
    lookups.focused = std::optional(AccessibleControl{"Log in", "push button", false});
    click(10, 10, 1100ms);
    // Stopping closes what is open but does not drop steps that still wait for an answer; both are
    // handed on when the held answers run below.
    recording.stop();
    for (auto& answer : lookups.held)
        answer();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].label, R"(Type (hidden) in "Password")");
}

TEST_F(StepRecordingTest, OwnWindowsAndPausedTimeRecordNothing) {
    recording.input(press(5, 5, 1000ms, PointerButton::Left, window("Recording steps", 7, true)));
    // This release names no window, so it must be ignored because its press was, not because of
    // its own window.
    recording.input(release(5, 5, 1050ms));
    recording.input(key("a", "a", 1100ms, 0, window("Add note", 7, true)));
    recording.setPaused(true);
    click(10, 10, 2000ms);
    recording.input(key("b", "b", 2100ms));
    recording.setPaused(false);
    click(12, 12, 3000ms, PointerButton::Right);
    recording.stop();
    EXPECT_EQ(labels(), std::vector<std::string>{R"(Right click in "Files")"});
}

TEST_F(StepRecordingTest, StepsWaitForSlowAnswersAndStayInOrder) {
    lookups.holding = true;
    // Right clicks do not pair into double clicks, so 200 clicks only 50 ms apart stay 200
    // separate steps.
    for (int i = 0; i < 200; ++i)
        click(10 + (i % 2) * 20, 10, std::chrono::milliseconds(1000 + i * 50),
              PointerButton::Right);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(recording.waiting(), 200);
    recording.stop();
    // Answers come back in any order; the steps are handed on in theirs.
    for (auto it = lookups.held.rbegin(); it != lookups.held.rend(); ++it)
        (*it)();
    ASSERT_EQ(steps.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(steps[std::size_t(i)].number, i + 1);
    EXPECT_EQ(recording.waiting(), 0);
}

TEST(StepRecordingDoubleClicks, OnlyAQuickSecondLeftClickOnTheSameSpotMakesADoubleClick) {
    const std::string left = R"(Left click in "Files")";
    const std::string twice = R"(Double click in "Files")";
    // Each row varies the second click only; the first is a left click at (10, 10) pressed at 1000
    // ms. A gap of 300 ms still pairs and 500 ms does not, one pixel of movement is allowed, and
    // one pixel more than ClickSlack is too far.
    const struct {
        const char* name;
        std::chrono::milliseconds second; // after the first press
        int dx;
        PointerButton button;
        bool keyBetween;
        bool answerLate; // the first step's control is still being asked for
        std::vector<std::string> labels;
        // How often a step already handed on is relabelled. It is 0 for a double click whose first
        // step is still open, because that step gets its final label before it is handed on.
        std::size_t relabels;
    } cases[] = {
        {"quick", 300ms, 1, PointerButton::Left, false, false, {twice}, 1},
        {"quick while its step is open", 300ms, 0, PointerButton::Left, false, true, {twice}, 0},
        {"slow", 500ms, 0, PointerButton::Left, false, false, {left, left}, 0},
        {"elsewhere",
         300ms,
         StepGrouping::ClickSlack + 1,
         PointerButton::Left,
         false,
         false,
         {left, left},
         0},
        {"right button",
         300ms,
         0,
         PointerButton::Right,
         false,
         false,
         {left, R"(Right click in "Files")"},
         0},
        {"a key between",
         300ms,
         0,
         PointerButton::Left,
         true,
         false,
         {left, R"(Press Tab in "Files")", left},
         0},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, so that no click of one row can pair with a click of the
        // next and step numbers start at 1 again.
        Log log;
        FakeGrabber grabber(log);
        FakeLookups lookups;
        lookups.holding = c.answerLate;
        std::vector<std::string> labels;
        std::size_t relabels = 0;
        StepRecording recording(
            grabber, lookups, [](Picture&, const ScreenArea&) {},
            [&](RecordedStep s) { labels.push_back(s.label); },
            [&](int number, const std::string& label) {
                ++relabels;
                labels.at(std::size_t(number) - 1) = label;
            },
            [] {});
        recording.start(StepTarget::Desktop);
        recording.input(press(10, 10, 1000ms));
        recording.input(release(10, 10, 1050ms));
        if (c.keyBetween)
            recording.input(key("Tab", "", 1100ms));
        recording.input(press(10 + c.dx, 10, 1000ms + c.second, c.button));
        recording.input(release(10 + c.dx, 10, 1050ms + c.second, c.button));
        recording.stop();
        // Empty unless the row has answerLate; then both clicks were made before the first answer.
        for (auto& answer : lookups.held)
            answer();
        EXPECT_EQ(labels, c.labels) << c.name;
        EXPECT_EQ(relabels, c.relabels) << c.name;
    }
}

TEST_F(StepRecordingTest, AFailedGrabLosesItsStepSaysWhyAndRecordingGoesOn) {
    grabber.failure = "The display went away";
    click(10, 10, 1000ms, PointerButton::Right);
    EXPECT_TRUE(steps.empty());
    EXPECT_NE(recording.problem().find("The display went away"), std::string::npos);
    grabber.failure.clear();
    click(10, 10, 2000ms, PointerButton::Right);
    ASSERT_EQ(steps.size(), 1u);
    // The lost step used up no number, so the numbering stays without gaps. The successful grab
    // also clears the problem.
    EXPECT_EQ(steps[0].number, 1);
    EXPECT_TRUE(recording.problem().empty());
}

TEST_F(StepRecordingTest, TheTargetDecidesWhatIsCapturedAndAGoneWindowFallsBackToTheDesktop) {
    // The fixture has already started a recording of the desktop, so it is stopped before starting
    // again with another target.
    recording.stop();
    recording.start(StepTarget::WindowUnderPointer);
    grabber.windowUnderPointer = ScreenArea{8, 8, 20, 10};
    click(10, 10, 1000ms, PointerButton::Right);
    grabber.windowUnderPointer.reset();
    click(40, 40, 2000ms, PointerButton::Right);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].picture.width(), 20);
    // The marker is relative to the picture, not the screen: a click at (10, 10) in a window at
    // (8, 8) gives (2, 2).
    EXPECT_EQ(steps[0].marker, (ScreenPoint{2, 2}));
    EXPECT_EQ(steps[1].picture.width(), grabber.screen.width());
}

TEST_F(StepRecordingTest, ANoteStartsTheNextLabelOnly) {
    // The first capture uses the note up; the second shows that it does not stick.
    recording.setNote("Open the file");
    recording.captureNow(window("Files"));
    recording.captureNow(window("Files"));
    EXPECT_EQ(labels(), (std::vector<std::string>{R"(Open the file: Capture in "Files")",
                                                  R"(Capture in "Files")"}));
}

} // namespace
} // namespace parvello::test
