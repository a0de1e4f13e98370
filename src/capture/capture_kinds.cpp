/*
 * Maps the PrintScreen setting and the hot-key ids to capture kinds; hotKeyKind() consults the
 * setting through printScreenKind() for plain PrintScreen alone.
 */
#include "capture/capture_kinds.h"

namespace parvello {

std::optional<CaptureKind> printScreenKind(int rdcapt) {
    switch (rdcapt) {
    case 0:
        return CaptureKind::Area;
    case 1:
        return CaptureKind::FixedArea;
    case 2:
        return CaptureKind::ActiveWindow;
    case 3:
        return CaptureKind::Desktop;
    default:
        return std::nullopt;
    }
}

std::optional<CaptureKind> hotKeyKind(int id, int rdcapt) {
    if (id == PrintScreenHotKey)
        return printScreenKind(rdcapt);
    if (id == AltPrintScreenHotKey)
        return CaptureKind::ActiveWindow;
    if (id == ShiftPrintScreenHotKey)
        return CaptureKind::Scrolling;
    // Ctrl+PrintScreen (226) also ends up here, since it toggles step recording and starts no
    // capture.
    return std::nullopt;
}

} // namespace parvello
