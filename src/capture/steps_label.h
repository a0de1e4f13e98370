#pragma once

// A recorded step in words, as a person writes it in a guide:
//   Left click on "Save" (push button) in "notes.txt - Text Editor"
//   Type "hello world" in "Search" (text)
//   Press Ctrl+S in "notes.txt - Text Editor"
// Names come from other programs and are cleaned first: no control or direction characters,
// no runs of blanks, and cut with an ellipsis when long.

#include "platform/screen_geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace parvello {

enum class StepAction {
    LeftClick,
    MiddleClick,
    RightClick,
    DoubleClick,
    Drag,
    Type,    // `typed`, closed by `keys` ("Enter") when that ended it
    Press,   // a key or a shortcut, `keys` ("Ctrl+S")
    Capture, // "Capture now": no input at all
};

struct StepDescription {
    StepAction action = StepAction::LeftClick;
    std::string control; // the accessible name; empty when the program exposes none
    std::string role;    // "push button"
    std::string window;  // the window's title
    std::optional<ScreenPoint> point;
    std::string typed;
    bool hidden = false; // typed into a field that hides its text: `typed` is never shown
    std::string keys;
    std::string note; // the user's own words, put in front
};

// Longest names and typed texts in a label, in characters.
inline constexpr std::size_t MostNameCharacters = 80;
inline constexpr std::size_t MostTypedCharacters = 200;

std::string stepLabel(const StepDescription& step);

// A text from another program made fit for a label: valid UTF-8, control characters and line
// breaks as spaces, direction overrides gone, blanks joined, cut at `most` characters with "…".
std::string cleanLabelText(std::string_view text, std::size_t most);

// A key as a person names it ("Enter", "Page Down", "S"), from the X name of its symbol and
// what it writes.
std::string keyName(std::string_view symbolName, std::string_view writes);
// A shortcut: "Ctrl+Shift+S".
std::string keyChord(std::string_view symbolName, std::string_view writes, unsigned modifiers);

// Roles that say nothing to a reader (a window's frame, a panel, a filler): a click there is
// a click in the window.
bool isContainerRole(std::string_view role);

} // namespace parvello
