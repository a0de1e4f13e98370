#pragma once

// The six kinds of screen capture and the three system-wide keys that start them.

#include <optional>

namespace parvello {

enum class CaptureKind {
    Area,         // a rectangle dragged on the frozen screen
    FixedArea,    // the remembered rectangle again, without dragging
    Object,       // the window or control clicked on
    ActiveWindow, // the client area of the window the user works in
    Desktop,      // the whole virtual screen
    Scrolling,    // a dragged area or a clicked window, scrolled and joined into one picture
};

// Hot-key ids: PrintScreen, Alt+PrintScreen and Shift+PrintScreen, and Ctrl+PrintScreen,
// which starts and stops recording steps.
inline constexpr int PrintScreenHotKey = 223;
inline constexpr int AltPrintScreenHotKey = 224;
inline constexpr int ShiftPrintScreenHotKey = 225;
inline constexpr int CtrlPrintScreenHotKey = 226;

// What PrintScreen captures for each item of the "Active Capture Hot Key (PrintScreen)" choice
// (`rdcapt`): 0 area, 1 fixed area, 2 active window, 3 desktop; nothing for any other value.
std::optional<CaptureKind> printScreenKind(int rdcapt);

// The kind a hot key starts, given the PrintScreen choice; nothing for an unknown id.
std::optional<CaptureKind> hotKeyKind(int id, int rdcapt);

} // namespace parvello
