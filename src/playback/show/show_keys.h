#pragma once

// The player's keys, with those of presentation remotes (Page Down and Page Up) and of the other
// players (Space forward, Backspace back). Modifiers are not looked at, so Shift+Right moves on
// as Right does; Escape, like every key not listed, does nothing.

namespace parvello {

enum class ShowCommand { None, First, Previous, Next, Last, Quit };

ShowCommand commandForKey(int qtKey);

} // namespace parvello
