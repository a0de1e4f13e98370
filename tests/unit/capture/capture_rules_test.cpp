/*
 * Checks three small decisions with tables of inputs and results: what kind of session the program
 * runs in, which capture a hot key starts, and how the state of the hot keys is put into words.
 * Each call gets its whole input as arguments, so no display or keyboard is needed.
 */
#include "capture/capture_kinds.h"
#include "capture/hot_key_state.h"
#include "capture/session_kind.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

// Wayland in either the platform or the session type wins, even with a display set. X11 needs the
// xcb platform and a display; an empty or "tty" session type does not rule it out.
TEST(SessionKind, OnlyAnX11SessionCanBeCaptured) {
    const struct {
        const char* qtPlatform;
        const char* sessionType;
        const char* display;
        SessionKind kind;
    } cases[] = {
        {"xcb", "x11", ":0", SessionKind::X11},
        {"xcb", "", ":1", SessionKind::X11},
        {"xcb", "tty", ":1", SessionKind::X11},
        {"wayland", "wayland", "", SessionKind::Wayland},
        {"wayland-egl", "", ":0", SessionKind::Wayland},
        {"xcb", "wayland", ":0", SessionKind::Wayland}, // Xwayland sees only X11 programs
        {"offscreen", "", "", SessionKind::None},
        {"offscreen", "x11", ":0", SessionKind::None}, // widget tests on a developer's desktop
        {"xcb", "x11", "", SessionKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionKind(c.qtPlatform, c.sessionType, c.display), c.kind)
            << c.qtPlatform << " " << c.sessionType << " " << c.display;
}

TEST(HotKeyKind, PrintScreenFollowsTheChoiceAndAltPrintScreenTakesTheActiveWindow) {
    EXPECT_EQ(hotKeyKind(223, 0), CaptureKind::Area);
    EXPECT_EQ(hotKeyKind(223, 1), CaptureKind::FixedArea);
    EXPECT_EQ(hotKeyKind(223, 2), CaptureKind::ActiveWindow);
    EXPECT_EQ(hotKeyKind(223, 3), CaptureKind::Desktop);
    EXPECT_EQ(hotKeyKind(223, 4), std::nullopt);
    EXPECT_EQ(hotKeyKind(223, -1), std::nullopt);
    // Key 224 ignores the choice, so even 9, which key 223 would have no capture for, gives the
    // active window.
    EXPECT_EQ(hotKeyKind(224, 0), CaptureKind::ActiveWindow);
    EXPECT_EQ(hotKeyKind(224, 9), CaptureKind::ActiveWindow);
    EXPECT_EQ(hotKeyKind(222, 3), std::nullopt);
}

TEST(DescribeHotKeys, SaysWhichKeysAreOursAndWhyNot) {
    EXPECT_EQ(describeHotKeys({{223, "PrintScreen", true, "", ""},
                               {224, "Alt+PrintScreen", false, "held by another program", ""}}),
              "PrintScreen: active; Alt+PrintScreen: not available (held by another program)");
    // For an active key a non-empty last field replaces "active" with the keys it is bound to.
    EXPECT_EQ(describeHotKeys({{223, "PrintScreen", true, "", "Print"},
                               {224, "Alt+PrintScreen", true, "", "Super+F12"}}),
              "PrintScreen: bound to Print; Alt+PrintScreen: bound to Super+F12");
}

} // namespace
} // namespace parvello
