#pragma once

// Turns the clicks and keys of the desktop into steps as a person counts them: a press and its
// release is one click, two quick clicks on one spot one double click, a press moved before
// its release one drag; typing between two clicks is one step, ended by a pause or the next
// click; a shortcut (Ctrl, Alt or Super held) is a step of its own. No window, no display:
// the recorder feeds it and acts on what comes out.
//
// A left click closes at its release, so that its slide need not wait to see whether a second
// click follows; when one does, the step already closed is told that it was a double click.

#include "capture/steps_label.h"
#include "platform/desktop_input.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace parvello {

// What the recorder is told. A step opens at a press, a shortcut or the first key typed, and
// closes once it is known what it was. Its picture is taken at the press or the shortcut
// (`shoot` when opened), and for typing when it ends (`shoot` when closed).
struct StepOpened {
    int id = 0;
    enum class Lookup { AtPoint, Focus, None } lookup = Lookup::None;
    std::optional<ScreenPoint> point; // where the press was, for the marker
    DesktopWindow window;
    bool shoot = false;
};

struct StepClosed {
    int id = 0;
    StepAction action = StepAction::LeftClick;
    std::string typed;
    std::string keys;
    bool shoot = false;
    // Typing that was all erased again: no slide.
    bool dropped = false;
};

class StepGrouping {
public:
    // Two presses of the left button closer in time and space are one double click.
    static constexpr std::chrono::milliseconds DoubleClickTime{400};
    static constexpr int ClickSlack = 4;
    // Typing is one step until it pauses this long.
    static constexpr std::chrono::milliseconds TypingPause{1000};

    StepGrouping(std::function<void(const StepOpened&)> opened,
                 std::function<void(const StepClosed&)> closed,
                 std::function<void(int id)> doubled);

    // Input from outside this program's windows, in order.
    void input(const DesktopInput& input);
    // The time passes (on the input's clock): paused typing is closed.
    void tick(std::chrono::milliseconds now);
    // Closes whatever is open (stopping, pausing, "Capture now").
    void flush();
    // A new step of the recorder's own ("Capture now"); returns its id.
    int nextId() { return ++m_lastId; }

private:
    struct Click {
        int id = 0;
        PointerButton button = PointerButton::Left;
        ScreenPoint at;
        std::chrono::milliseconds pressed{0};
    };
    struct Typing {
        int id = 0;
        std::string text;
        DesktopWindow window;
        std::chrono::milliseconds last{0};
    };

    void press(const DesktopInput& input);
    void release(const DesktopInput& input);
    void key(const DesktopInput& input);
    void closeClick(StepAction action);
    void closeTyping(std::string keys = {});
    void keyStep(const std::string& keys, const DesktopWindow& window);

    std::function<void(const StepOpened&)> m_opened;
    std::function<void(const StepClosed&)> m_closed;
    std::function<void(int)> m_doubled;
    int m_lastId = 0;
    // The press not yet released, and the last left click, which a second may make double.
    std::optional<Click> m_click;
    std::optional<Click> m_leftClick;
    std::optional<Typing> m_typing;
    // The release of a double click's second press belongs to the step already closed.
    std::optional<PointerButton> m_swallowRelease;
};

} // namespace parvello
