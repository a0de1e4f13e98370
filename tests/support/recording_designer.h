#pragma once

// The designer as the capture commands and a step recording see it in tests and benchmarks:
// desktop captures without a wait, no windows of its own to hide, what it is told kept in
// `messages`. Each user overrides what it looks at (addStep, the slides added, the hiding).

#include "capture/capture_designer.h"

#include <string>
#include <vector>

namespace parvello::test {

class RecordingDesigner : public CaptureDesigner {
public:
    bool isDesignerVisible() const override { return false; }
    void minimizeApplication() override {}
    void restoreApplication() override {}
    bool isSlideListLocked() const override { return false; }
    int printScreenChoice() const override { return 3; }
    RememberedArea rememberedArea() const override { return {}; }
    void setRememberedArea(const RememberedArea&) override {}
    int captureDelaySeconds() const override { return 0; }
    void showCountdown(int) override {}
    void addSlideFromBitmap(Picture) override {}
    void addSlideFromView(Picture) override {}
    void showCaptureError(const std::string& message) override { messages.push_back(message); }
    void showCaptureStatus(const std::string& message) override { messages.push_back(message); }

    std::vector<std::string> messages;
};

} // namespace parvello::test
