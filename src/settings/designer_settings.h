#pragma once

// The designer's own keys in the settings file. The key names, their order and their text forms
// are what existing settings files hold; do not rename or reorder them.

#include "settings/colour.h"
#include "settings/ini_file.h"

#include <cstdint>
#include <string>

namespace parvello {

struct DesignerSettings {
    static constexpr std::int32_t MinSlideSide = 1;
    static constexpr std::int32_t MaxSlideSide = 2000;
    // The PrintScreen choices: 0 area, 1 fixed area, 2 active window, 3 desktop.
    static constexpr std::int32_t CaptureToolCount = 4;
    static constexpr std::int32_t MaxCaptureDelay = 10;
    // The scrolling capture: 0 scrolls automatically, 1 lets the user scroll.
    static constexpr std::int32_t ScrollModeCount = 2;
    static constexpr std::int32_t MinScrollHeight = 100;
    static constexpr std::int32_t MaxScrollHeight = 100000;
    // What each recorded step captures: 0 the whole desktop, 1 the window under the pointer,
    // 2 the active window.
    static constexpr std::int32_t StepsTargetCount = 3;

    std::string openFolder;               // Files/Opendir
    std::string saveFolder;               // Files/Savedir
    Colour background = colours::BtnFace; // Colors/Background
    std::int32_t duration = 100;          // Presentation/Duration, hundredths of a second
    bool saveAsJpeg = false;              // Presentation/Saveasjpeg
    bool shrink = true;                   // Presentation/Shrink
    std::int32_t maxHeight = 600;         // Presentation/MaxHeight, 1..2000
    std::int32_t maxWidth = 800;          // Presentation/MaxWidth, 1..2000
    std::int32_t captureTool = 3;         // Capture/Tool, 0..3
    std::int32_t captureDelay = 0;        // Capture/Delay, seconds, 0..10
    std::int32_t scrollMode = 0;          // Capture/ScrollMode, 0..1
    std::int32_t scrollHeight = 20000;    // Capture/ScrollHeight, pixels, 100..100000
    bool exportCaptions = true;           // Export/Captions: labels in videos and GIFs
    std::int32_t stepsTarget = 0;         // Capture/StepsTarget, 0..2

    // Missing or malformed keys keep their defaults. The slide sides are clamped into 1..2000
    // like the spin boxes they feed; a capture choice outside 0..3 selects no radio button there,
    // so it falls back to the default (desktop) instead. The delay is clamped into 0..10, the
    // scrolling capture's height limit into 100..100000; an unknown scroll mode is automatic, an
    // unknown step target the whole desktop.
    static DesignerSettings load(const IniFile& file);

    // Writes the keys in the order above and stops at the first write that fails.
    Status save(IniFile& file) const;

    friend bool operator==(const DesignerSettings&, const DesignerSettings&) = default;
};

// Whether to show the start-up notice (Startup/show, default true). The designer's save leaves it
// alone; the notice writes it when it closes.
bool readShowStartupNotice(const IniFile& file);
Status writeShowStartupNotice(IniFile& file, bool show);

} // namespace parvello
