#pragma once

// The overlays as Qt windows over the primary monitor.

#include "capture/capture_overlays.h"

#include <QPointer>

namespace parvello {

class CaptureObjectForm;
class CaptureRectForm;

class QtCaptureOverlays final : public CaptureOverlays {
public:
    QtCaptureOverlays() = default;
    ~QtCaptureOverlays() override;
    QtCaptureOverlays(const QtCaptureOverlays&) = delete;
    QtCaptureOverlays& operator=(const QtCaptureOverlays&) = delete;

    ScreenArea primaryScreen() const override;
    void showAreaOverlay(Picture frozenScreen, bool captureAtOnce, const SelectionRect& preset,
                         std::function<void(AreaOverlayResult)> done) override;
    void showObjectOverlay(const Picture& frozenScreen, const ScreenArea& virtualScreen,
                           std::function<void(bool ok)> done) override;

    // The overlay on screen, for tests; null when none is.
    CaptureRectForm* areaOverlay() const;
    CaptureObjectForm* objectOverlay() const;

private:
    QPointer<CaptureRectForm> m_rectForm;
    QPointer<CaptureObjectForm> m_objectForm;
};

} // namespace parvello
