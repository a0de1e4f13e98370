#pragma once

// Wheel turns and pointer moves through the XTest extension, on an own connection.

#include "platform/scroll_input.h"
#include "platform/x11/xcb_connection.h"

#include <memory>
#include <string>

namespace parvello::x11 {

class X11ScrollInput final : public ScrollInput {
public:
    // Fails when the server has no XTest extension.
    static Result<std::unique_ptr<X11ScrollInput>> open(const std::string& display = {});

    Status turnWheel(ScreenPoint at, int notches) override;
    Status movePointer(ScreenPoint to) override;

private:
    explicit X11ScrollInput(std::unique_ptr<XcbConnection> connection)
        : m_connection(std::move(connection)) {}
    Status fake(std::uint8_t type, std::uint8_t detail, ScreenPoint at);

    std::unique_ptr<XcbConnection> m_connection;
};

} // namespace parvello::x11
