/*
 * Carries the designer's preferences between an IniFile and a DesignerSettings value. Loading
 * starts from a default-constructed value and hands each field in as the fallback for its own key,
 * so the defaults live in the struct alone. Numbers with limits are then clamped, while numbers
 * that select an option are accepted or ignored. Saving is a chain in which each write runs only
 * if the Status before it is good.
 */
#include "settings/designer_settings.h"

#include "settings/typed_settings.h"

#include <algorithm>

namespace parvello {

namespace {

constexpr const char* kFiles = "Files";
constexpr const char* kColors = "Colors";
constexpr const char* kPresentation = "Presentation";
constexpr const char* kCapture = "Capture";
constexpr const char* kStartup = "Startup";
constexpr const char* kExport = "Export";

} // namespace

DesignerSettings DesignerSettings::load(const IniFile& file) {
    DesignerSettings s;
    s.openFolder = file.readString(kFiles, "Opendir", s.openFolder);
    s.saveFolder = file.readString(kFiles, "Savedir", s.saveFolder);
    s.background = readColour(file, kColors, "Background", s.background);
    s.duration = readInteger(file, kPresentation, "Duration", s.duration);
    s.saveAsJpeg = readBool(file, kPresentation, "Saveasjpeg", s.saveAsJpeg);
    s.shrink = readBool(file, kPresentation, "Shrink", s.shrink);
    // The clamp also covers what the file holds, not just the fallback: 5000 becomes 2000, and 0
    // or -5 becomes 1.
    s.maxHeight = std::clamp(readInteger(file, kPresentation, "MaxHeight", s.maxHeight),
                             MinSlideSide, MaxSlideSide);
    s.maxWidth = std::clamp(readInteger(file, kPresentation, "MaxWidth", s.maxWidth), MinSlideSide,
                            MaxSlideSide);
    // Read into a local first, so that a number outside the choices never reaches the field. With
    // -1 the tool stays 3, the desktop; clamping would have turned it into 0, a different tool.
    const std::int32_t tool = readInteger(file, kCapture, "Tool", s.captureTool);
    if (tool >= 0 && tool < CaptureToolCount)
        s.captureTool = tool;
    s.captureDelay =
        std::clamp(readInteger(file, kCapture, "Delay", s.captureDelay), 0, MaxCaptureDelay);
    // Checked rather than clamped for the same reason: 5 leaves mode 0, where a clamp would pick
    // 1.
    const std::int32_t mode = readInteger(file, kCapture, "ScrollMode", s.scrollMode);
    if (mode >= 0 && mode < ScrollModeCount)
        s.scrollMode = mode;
    s.scrollHeight = std::clamp(readInteger(file, kCapture, "ScrollHeight", s.scrollHeight),
                                MinScrollHeight, MaxScrollHeight);
    s.exportCaptions = readBool(file, kExport, "Captions", s.exportCaptions);
    const std::int32_t target = readInteger(file, kCapture, "StepsTarget", s.stepsTarget);
    if (target >= 0 && target < StepsTargetCount)
        s.stepsTarget = target;
    return s;
}

Status DesignerSettings::save(IniFile& file) const {
    // Once a write fails, every later condition is false, so the Status returned is that of the
    // first failure. Keys written before it are not rolled back here.
    Status status = file.writeString(kFiles, "Opendir", openFolder);
    if (status)
        status = file.writeString(kFiles, "Savedir", saveFolder);
    if (status)
        status = writeColour(file, kColors, "Background", background);
    if (status)
        status = writeInteger(file, kPresentation, "Duration", duration);
    if (status)
        status = writeBool(file, kPresentation, "Saveasjpeg", saveAsJpeg);
    if (status)
        status = writeBool(file, kPresentation, "Shrink", shrink);
    if (status)
        status = writeInteger(file, kPresentation, "MaxHeight", maxHeight);
    if (status)
        status = writeInteger(file, kPresentation, "MaxWidth", maxWidth);
    if (status)
        status = writeInteger(file, kCapture, "Tool", captureTool);
    if (status)
        status = writeInteger(file, kCapture, "Delay", captureDelay);
    if (status)
        status = writeInteger(file, kCapture, "ScrollMode", scrollMode);
    if (status)
        status = writeInteger(file, kCapture, "ScrollHeight", scrollHeight);
    if (status)
        status = writeBool(file, kExport, "Captions", exportCaptions);
    if (status)
        status = writeInteger(file, kCapture, "StepsTarget", stepsTarget);
    return status;
}

bool readShowStartupNotice(const IniFile& file) {
    return readBool(file, kStartup, "show", true);
}

Status writeShowStartupNotice(IniFile& file, bool show) {
    return writeBool(file, kStartup, "show", show);
}

} // namespace parvello
