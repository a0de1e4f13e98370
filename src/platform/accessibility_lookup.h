#pragma once

// The control a person clicked or typed into, as the desktop's accessibility tree describes it:
// its name and role. Programs answer these questions themselves, so an answer can be slow or
// never come: every question is limited in time.

#include "imaging/result.h"
#include "platform/screen_geometry.h"

#include <chrono>
#include <optional>
#include <string>

namespace parvello {

struct AccessibleControl {
    std::string name;
    std::string role; // as the accessibility tree names it: "push button", "list item", "text"
    // A password field, or a field that shows its text masked: what is typed there is secret.
    bool hidesText = false;
};

class AccessibilityLookup {
public:
    virtual ~AccessibilityLookup() = default;

    // The deepest control at a point of the screen in the program with that process id;
    // nothing where the program exposes none. Gives up after about `limit`.
    virtual Result<std::optional<AccessibleControl>> controlAt(ScreenPoint point, int processId,
                                                               std::chrono::milliseconds limit) = 0;
    // The control with the keyboard focus in that program.
    virtual Result<std::optional<AccessibleControl>>
    focusedControl(int processId, std::chrono::milliseconds limit) = 0;
};

// Whether a text as a field shows it is masked: only bullets, stars or the like.
bool looksMasked(const std::string& shownText);

} // namespace parvello
