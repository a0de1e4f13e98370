/*
 * Sorts a stream of presses, releases and keys into steps, holding at most one open click and one
 * open typing between calls. Each step takes its id from one rising counter and is reported
 * through the callbacks, opened first and closed later under the same id. A double click opens no
 * step but names the id of the click before it. What is still open ends through a later event,
 * tick() or flush(), so the events must come in order and on one clock.
 */
#include "capture/steps_grouping.h"

#include <cstdlib>
#include <utility>

namespace parvello {

namespace {

// The slack is a square and includes its edge: (10, 10) is near (14, 6) but not near (15, 10).
bool near(ScreenPoint a, ScreenPoint b) {
    return std::abs(a.x - b.x) <= StepGrouping::ClickSlack &&
           std::abs(a.y - b.y) <= StepGrouping::ClickSlack;
}

StepAction clickAction(PointerButton button) {
    switch (button) {
    case PointerButton::Left:
        return StepAction::LeftClick;
    case PointerButton::Middle:
        return StepAction::MiddleClick;
    case PointerButton::Right:
        return StepAction::RightClick;
    }
    return StepAction::LeftClick;
}

// Keys that move about without changing anything: they make no step of their own.
bool isMovingKey(const std::string& key) {
    static const char* const moving[] = {
        "Up",         "Down",     "Left",      "Right",     "Home",        "End",
        "Prior",      "Next",     "Page_Up",   "Page_Down", "KP_Up",       "KP_Down",
        "KP_Left",    "KP_Right", "Caps_Lock", "Num_Lock",  "Scroll_Lock", "ISO_Level3_Shift",
        "Mode_switch"};
    for (const char* name : moving)
        if (key == name)
            return true;
    return false;
}

// Removes one UTF-8 character, not one byte: for "é" (C3 A9) the continuation byte A9 goes first
// and the loop ends after the lead byte C3.
void eraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80)
            return;
    }
}

} // namespace

StepGrouping::StepGrouping(std::function<void(const StepOpened&)> opened,
                           std::function<void(const StepClosed&)> closed,
                           std::function<void(int id)> doubled)
    : m_opened(std::move(opened)), m_closed(std::move(closed)), m_doubled(std::move(doubled)) {}

void StepGrouping::input(const DesktopInput& input) {
    switch (input.kind) {
    case DesktopInput::Kind::Press:
        return press(input);
    case DesktopInput::Kind::Release:
        return release(input);
    case DesktopInput::Kind::Key:
        return key(input);
    }
}

void StepGrouping::press(const DesktopInput& input) {
    // Typing closes before the click opens, so that its picture is asked for before the click's.
    closeTyping();
    // The remembered click is used up whatever this press turns out to be. Of three quick clicks
    // the first two make a double click and the third starts a step of its own.
    const std::optional<Click> left = std::exchange(m_leftClick, std::nullopt);
    if (left && !m_click && input.button == PointerButton::Left &&
        input.time - left->pressed <= DoubleClickTime && near(left->at, input.at)) {
        m_swallowRelease = input.button;
        return m_doubled(left->id);
    }
    // Another button pressed while one is held ends the held one's step.
    if (m_click)
        closeClick(clickAction(m_click->button));
    // A double click whose release never came would otherwise have the release of this press
    // swallowed, leaving the click open.
    m_swallowRelease.reset();
    m_click = Click{++m_lastId, input.button, input.at, input.time};
    m_opened({m_click->id, StepOpened::Lookup::AtPoint, input.at, input.window, true});
}

void StepGrouping::release(const DesktopInput& input) {
    if (m_swallowRelease == input.button) {
        m_swallowRelease.reset();
        return;
    }
    // With left held and right pressed, the left click was closed at the right press; its own
    // release then finds Right open and is ignored.
    if (!m_click || m_click->button != input.button)
        return;
    if (!near(m_click->at, input.at))
        return closeClick(StepAction::Drag);
    // The click is copied before closeClick empties m_click. Drags have returned above, so a drag
    // is never the first half of a double click.
    if (input.button == PointerButton::Left)
        m_leftClick = m_click;
    closeClick(clickAction(input.button));
}

void StepGrouping::key(const DesktopInput& input) {
    // PrintScreen with any modifier is the program's own hot keys.
    if (input.key == "Print" || input.key == "Sys_Req")
        return;
    // A key between two clicks keeps them apart.
    m_leftClick.reset();
    // Shift alone makes no shortcut, as it belongs to ordinary typing, but keyChord still names it
    // beside the others.
    const unsigned chordModifiers = input.modifiers & (ModControl | ModAlt | ModSuper);
    if (chordModifiers) {
        closeTyping();
        return keyStep(keyChord(input.key, input.keyText, input.modifiers), input.window);
    }
    if (input.key == "Return" || input.key == "KP_Enter") {
        // Enter after typed text becomes the end of that step. With nothing typed, or all of it
        // erased, it gets a step of its own.
        if (m_typing && !m_typing->text.empty())
            return closeTyping("Enter");
        closeTyping();
        return keyStep(keyChord(input.key, input.keyText, input.modifiers), input.window);
    }
    // Backspace on text already erased to nothing keeps the typing open and makes no step.
    if (input.key == "BackSpace" && m_typing) {
        eraseLastCharacter(m_typing->text);
        m_typing->last = input.time;
        return;
    }
    if (!input.text.empty()) {
        if (!m_typing) {
            // The field is asked for as the typing begins: by the time it ends (at the next
            // click) the focus may have moved on, and a password must not be taken for text
            // typed into the button clicked next.
            m_typing = Typing{++m_lastId, {}, input.window, input.time};
            m_opened({m_typing->id, StepOpened::Lookup::Focus, std::nullopt, input.window, false});
        }
        m_typing->text += input.text;
        m_typing->last = input.time;
        return;
    }
    // Moving keys leave typing open and put off its pause.
    if (isMovingKey(input.key)) {
        if (m_typing)
            m_typing->last = input.time;
        return;
    }
    closeTyping();
    keyStep(keyChord(input.key, input.keyText, input.modifiers), input.window);
}

void StepGrouping::tick(std::chrono::milliseconds now) {
    if (m_typing && now - m_typing->last >= TypingPause)
        closeTyping();
}

void StepGrouping::flush() {
    // Without this, a press soon after the flush could turn a click from before it into a double
    // click.
    m_leftClick.reset();
    if (m_click)
        closeClick(clickAction(m_click->button));
    closeTyping();
}

void StepGrouping::closeClick(StepAction action) {
    const int id = m_click->id;
    m_click.reset();
    m_closed({id, action, {}, {}, false});
}

// The state is moved out and cleared before the callback runs, so that it finds no typing open.
// "ab" followed by two Backspaces closes as dropped, with no picture.
void StepGrouping::closeTyping(std::string keys) {
    if (!m_typing)
        return;
    Typing typing = std::move(*m_typing);
    m_typing.reset();
    // Typing that was all erased again closes its step as dropped: there is nothing to show.
    const bool empty = typing.text.empty();
    m_closed({typing.id, StepAction::Type, std::move(typing.text), std::move(keys), !empty, empty});
}

// Opens and closes in one go, as a key press has no later end to wait for; the picture is asked
// for on opening.
void StepGrouping::keyStep(const std::string& keys, const DesktopWindow& window) {
    const int id = ++m_lastId;
    m_opened({id, StepOpened::Lookup::None, std::nullopt, window, true});
    m_closed({id, StepAction::Press, {}, keys, false});
}

} // namespace parvello
