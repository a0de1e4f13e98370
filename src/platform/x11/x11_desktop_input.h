#pragma once

// Clicks and key presses anywhere on the X display for the step recorder, read as XInput 2 raw
// events on an own connection: nothing is grabbed, so every program keeps its keyboard and
// pointer. The modifiers are followed from the raw key events themselves, so a chord typed
// faster than the events are read is still seen whole.

#include "platform/desktop_input.h"
#include "platform/x11/xcb_connection.h"

#include <memory>
#include <set>

struct _XCBKeySymbols;

namespace parvello::x11 {

class X11DesktopInput final : public DesktopInputSource {
public:
    // Fails when the server has no XInput 2.
    static Result<std::unique_ptr<X11DesktopInput>> open(const std::string& display = {});
    ~X11DesktopInput() override;

    Status start() override;
    void stop() override;
    int eventDescriptor() const override;
    std::vector<DesktopInput> take() override;
    DesktopWindow activeWindow() override;

private:
    X11DesktopInput(std::unique_ptr<XcbConnection> connection, std::uint8_t opcode);
    Status select(std::uint32_t mask);
    unsigned modifiers() const;

    std::unique_ptr<XcbConnection> m_connection;
    std::uint8_t m_opcode;
    _XCBKeySymbols* m_symbols;
    int m_ownProcess;
    // Held modifier keys, by key code: left and right Shift are two keys.
    std::set<std::pair<std::uint32_t, unsigned>> m_heldModifiers;
};

} // namespace parvello::x11
