#pragma once

// The player's keys. Modifiers are not looked at, so Shift+Right moves on as Right does; Escape,
// like every key not listed, does nothing.

namespace parvello {

enum class ShowCommand { None, First, Previous, Next, Last, Quit };

ShowCommand commandForKey(int qtKey);

} // namespace parvello
