#include "capture/hot_key_state.h"

namespace parvello {

std::string describeHotKeys(const std::vector<HotKeyState>& states) {
    std::string text;
    for (const HotKeyState& state : states) {
        if (!text.empty())
            text += "; ";
        text += state.name + ": ";
        text += state.active ? "active" : "not available (" + state.reason + ")";
    }
    return text;
}

} // namespace parvello
