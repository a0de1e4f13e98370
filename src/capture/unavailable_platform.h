#pragma once

// Stand-ins for a session where the screen cannot be read or keys cannot be taken (no desktop
// session, a Wayland desktop without portals, or an X display that did not answer): every call
// fails with the reason, so the user is told instead of getting nothing.

#include "platform/global_hot_keys.h"
#include "platform/screen_grabber.h"

#include <string>

namespace parvello {

inline constexpr const char* NoSessionMessage =
    "Screen capture needs an X11 or Wayland desktop session";
inline constexpr const char* NoScreenshotPortalMessage =
    "This desktop offers no screenshot portal (xdg-desktop-portal), so the screen cannot be read";
inline constexpr const char* NoShortcutsPortalMessage =
    "the desktop offers no global shortcuts portal";

class UnavailableScreenGrabber final : public ScreenGrabber {
public:
    explicit UnavailableScreenGrabber(std::string reason) : m_reason(std::move(reason)) {}
    Result<ScreenArea> virtualScreen() override { return Error{m_reason}; }
    Status grabArea(const ScreenArea&, Picture&) override { return Error{m_reason}; }
    Result<std::optional<ScreenArea>> activeWindowArea() override { return Error{m_reason}; }
    Result<ScreenPoint> pointerPosition() override { return Error{m_reason}; }
    Result<std::optional<ScreenArea>> windowAt(ScreenPoint) override { return Error{m_reason}; }

private:
    std::string m_reason;
};

class UnavailableHotKeys final : public GlobalHotKeys {
public:
    explicit UnavailableHotKeys(std::string reason) : m_reason(std::move(reason)) {}
    Status registerHotKey(int, HotKeyChord) override { return Error{m_reason}; }
    void unregisterHotKey(int) override {}
    void setHandler(Handler) override {}
    int eventDescriptor() const override { return -1; }
    void dispatch() override {}

private:
    std::string m_reason;
};

} // namespace parvello
