#pragma once

// Listening to the keyboard and the pointer of the whole desktop without taking them from the
// program that has them: the scrolling capture ends on Escape, Enter or a click while the user
// works in another program. The X11 implementation reads XInput 2 raw events.

#include "imaging/result.h"

#include <vector>

namespace parvello {

enum class UserInput {
    Escape,
    Enter,
    // A left, middle or right button went down.
    ButtonPress,
    // A button went down and up again without the pointer moving (not a drag).
    Click,
};

class InputWatch {
public:
    virtual ~InputWatch() = default;

    virtual Status start() = 0;
    virtual void stop() = 0;
    // What happened since the last call (or since start). Wheel turns are never reported.
    virtual std::vector<UserInput> take() = 0;
};

} // namespace parvello
