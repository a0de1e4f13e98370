#pragma once

// The accessibility lookup through libatspi. libatspi is not made for several threads, so one
// object is used on one thread only; the step recorder gives it a thread of its own.

#include "platform/accessibility_lookup.h"

#include <chrono>
#include <map>
#include <memory>

namespace parvello::atspi {

class AtspiLookup final : public AccessibilityLookup {
public:
    // Fails when the accessibility bus cannot be reached.
    static Result<std::unique_ptr<AtspiLookup>> open();
    ~AtspiLookup() override;

    Result<std::optional<AccessibleControl>> controlAt(ScreenPoint point, int processId,
                                                       std::chrono::milliseconds limit) override;
    Result<std::optional<AccessibleControl>>
    focusedControl(int processId, std::chrono::milliseconds limit) override;

private:
    AtspiLookup() = default;
    struct Search;
    // A program that let a question run out of time is left alone for a while, so that one
    // program which hangs does not slow every step.
    bool isSilenced(int processId) const;
    void silence(int processId);

    std::map<int, std::chrono::steady_clock::time_point> m_silenced;
};

} // namespace parvello::atspi
