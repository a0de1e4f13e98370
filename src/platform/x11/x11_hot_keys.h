#pragma once

// System-wide keys through passive key grabs on the root window of an own X connection. Each
// key is grabbed once for every combination of the lock keys (CapsLock, NumLock, ScrollLock
// where mapped), so a lit NumLock does not turn PrintScreen off.

#include "platform/global_hot_keys.h"
#include "platform/x11/xcb_connection.h"

#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace parvello::x11 {

// Why a key could not be taken when another client grabbed it first.
inline constexpr const char* HeldElsewhereMessage = "held by another program";

class X11HotKeys final : public GlobalHotKeys {
public:
    static Result<std::unique_ptr<X11HotKeys>> open(const std::string& display = {});
    ~X11HotKeys() override;

    Status registerHotKey(int id, HotKeyChord chord) override;
    void unregisterHotKey(int id) override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    int eventDescriptor() const override;
    void dispatch() override;

private:
    struct Registration {
        int id = 0;
        HotKeyChord chord;
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers = 0;
    };
    // What the keyboard mapping says about our keys and modifiers.
    struct Mapping {
        std::vector<xcb_keycode_t> printKeycodes;
        std::uint16_t altMask = XCB_MOD_MASK_1;
        std::vector<std::uint16_t> lockCombinations; // every subset of the lock masks
        friend bool operator==(const Mapping&, const Mapping&) = default;
    };

    explicit X11HotKeys(std::unique_ptr<XcbConnection> connection);
    Mapping readMapping() const;
    Status grab(Registration& registration);
    void ungrab(const Registration& registration, const Mapping& mapping);
    void mappingChanged(xcb_mapping_notify_event_t* event);
    void keyPressed(const xcb_key_press_event_t& event);
    void waitForServer();

    std::unique_ptr<XcbConnection> m_connection;
    xcb_key_symbols_t* m_symbols;
    Mapping m_mapping;
    std::vector<Registration> m_registrations;
    Handler m_handler;
    // Auto-repeat shows as a release and a press with the same time stamp.
    xcb_keycode_t m_releasedKey = 0;
    xcb_timestamp_t m_releaseTime = 0;
};

} // namespace parvello::x11
