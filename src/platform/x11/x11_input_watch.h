#pragma once

// Escape, Enter and clicks anywhere on the X display, read as XInput 2 raw events on an own
// connection: the keyboard and the pointer stay with the program the user works in.

#include "platform/input_watch.h"
#include "platform/screen_geometry.h"
#include "platform/x11/xcb_connection.h"

#include <memory>
#include <optional>
#include <string>

struct _XCBKeySymbols;

namespace parvello::x11 {

class X11InputWatch final : public InputWatch {
public:
    // Fails when the server has no XInput 2.
    static Result<std::unique_ptr<X11InputWatch>> open(const std::string& display = {});
    ~X11InputWatch() override;

    Status start() override;
    void stop() override;
    std::vector<UserInput> take() override;

private:
    X11InputWatch(std::unique_ptr<XcbConnection> connection, std::uint8_t opcode);
    Status select(std::uint32_t mask);
    std::optional<ScreenPoint> pointer();

    std::unique_ptr<XcbConnection> m_connection;
    std::uint8_t m_opcode;
    _XCBKeySymbols* m_symbols;
    std::optional<ScreenPoint> m_pressedAt;
};

} // namespace parvello::x11
