#pragma once

// F2, F3 and F4 start a capture when they are released anywhere in one window, also while the
// focus is in a text box and with Shift held, so the key's own press never lands in the picture.

#include "designer/capture_kind.h"

#include <QObject>

class QWidget;

namespace parvello {

class CaptureKeys : public QObject {
    Q_OBJECT
public:
    explicit CaptureKeys(QWidget* window);

signals:
    void captureKeyReleased(parvello::CaptureKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

} // namespace parvello
