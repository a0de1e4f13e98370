#include "designer/capture_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <optional>

namespace parvello {

namespace {

std::optional<CaptureKind> kindForKey(int key) {
    switch (key) {
    case Qt::Key_F2:
        return CaptureKind::Area;
    case Qt::Key_F3:
        return CaptureKind::FixedArea;
    case Qt::Key_F4:
        return CaptureKind::Object;
    case Qt::Key_F5:
        return CaptureKind::Desktop;
    default:
        return std::nullopt;
    }
}

} // namespace

CaptureKeys::CaptureKeys(QWidget* window) : QObject(window), m_window(window) {
    // The application sees a key before the focused control does, as the window's own key
    // preview would.
    qApp->installEventFilter(this);
}

bool CaptureKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto kind = kindForKey(key->key());
    const Qt::KeyboardModifiers others =
        key->modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier;
    if (!kind || others != Qt::NoModifier)
        return false;
    // A held key repeats its release; only the real one counts. Taking the event also keeps it
    // from being seen again as it travels up to the window.
    if (!key->isAutoRepeat())
        emit captureKeyReleased(*kind);
    return true;
}

} // namespace parvello
