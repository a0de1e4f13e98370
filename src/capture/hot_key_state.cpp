/*
 * Joins the key states into one line, in the order given; an empty list gives empty text.
 */
#include "capture/hot_key_state.h"

namespace parvello {

std::string describeHotKeys(const std::vector<HotKeyState>& states) {
    std::string text;
    for (const HotKeyState& state : states) {
        if (!text.empty())
            text += "; ";
        text += state.name + ": ";
        // Tested first, so an inactive key never shows its trigger.
        if (!state.active)
            text += "not available (" + state.reason + ")";
        else if (!state.trigger.empty())
            text += "bound to " + state.trigger;
        else
            text += "active";
    }
    return text;
}

} // namespace parvello
