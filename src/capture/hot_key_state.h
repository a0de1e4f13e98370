#pragma once

// Whether each system-wide key is ours, so the "Options" page can tell the user why PrintScreen
// does nothing when another program holds it.

#include <string>
#include <vector>

namespace parvello {

struct HotKeyState {
    int id = 0;
    std::string name; // "PrintScreen", "Alt+PrintScreen"
    bool active = false;
    std::string reason;  // why it is not active
    std::string trigger; // what the desktop bound it to, where the desktop chose
};

// One line for the user, for instance "PrintScreen: active; Alt+PrintScreen: not available
// (held by another program)", or "PrintScreen: bound to Print" where the desktop chose the key.
std::string describeHotKeys(const std::vector<HotKeyState>& states);

} // namespace parvello
