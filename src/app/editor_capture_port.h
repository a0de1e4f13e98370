#pragma once

// Lets the capture commands reach the picture editor when it runs on its own: a capture
// replaces the editor's picture instead of becoming a slide.

#include "capture/capture_designer.h"

namespace parvello {

class EditorDialogs;
class EditorWindow;
class IniFile;

class EditorCapturePort : public CaptureDesigner {
public:
    EditorCapturePort(EditorWindow& editor, EditorDialogs& dialogs, const IniFile& settings);

    bool isDesignerVisible() const override;
    void minimizeApplication() override;
    void restoreApplication() override;
    bool isSlideListLocked() const override { return false; }
    int printScreenChoice() const override { return 3; }
    RememberedArea rememberedArea() const override { return {}; }
    void setRememberedArea(const RememberedArea&) override {}
    int captureDelaySeconds() const override { return 0; }
    void showCountdown(int) override {}
    ScrollSettings scrollSettings() const override;
    void addSlideFromBitmap(Picture picture) override;
    void addSlideFromView(Picture picture) override;
    void showCaptureError(const std::string& message) override;
    void showCaptureStatus(const std::string& message) override;

private:
    EditorWindow& m_editor;
    EditorDialogs& m_dialogs;
    const IniFile& m_settings;
};

} // namespace parvello
