#pragma once

// System-wide keys that reach the program whichever window has the focus, also while all of its
// windows are hidden.

#include "imaging/result.h"

#include <functional>
#include <string>

namespace parvello {

enum class HotKeyModifier : unsigned { None = 0, Alt = 1, Shift = 2, Control = 4 };

struct HotKeyChord {
    enum class Key { PrintScreen };
    Key key = Key::PrintScreen;
    HotKeyModifier modifier = HotKeyModifier::None;
};

class GlobalHotKeys {
public:
    using Handler = std::function<void(int id)>;

    virtual ~GlobalHotKeys() = default;

    // Takes the key for the whole session under `id`; fails with a short reason ("held by
    // another program") when it cannot. Whatever is registered is given back when the object
    // goes away.
    virtual Status registerHotKey(int id, HotKeyChord chord) = 0;
    virtual void unregisterHotKey(int id) = 0;
    // Called with the id on every press of a registered key (not on its auto-repeat).
    virtual void setHandler(Handler handler) = 0;
    // A descriptor that turns readable when key events wait, or -1 when the events arrive by
    // other means; dispatch() then hands them to the handler.
    virtual int eventDescriptor() const = 0;
    virtual void dispatch() = 0;
    // The key combination the desktop assigned to a registered key, where the desktop decides
    // (the user may choose another one there); empty when the key is exactly the one asked for.
    virtual std::string assignedTrigger(int) const { return {}; }
};

} // namespace parvello
