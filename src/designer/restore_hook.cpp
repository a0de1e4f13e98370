/*
 * Watches the whole application's events and emits restored() when a top-level widget leaves the
 * minimized state; it never swallows an event.
 */
#include "designer/restore_hook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace parvello {

RestoreHook::RestoreHook(QWidget* designer) : QObject(designer) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool RestoreHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The event holds the old state and the widget the new one; maximized to normal, for
        // instance, fails the test.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (widget && widget->isWindow() && (change->oldState() & Qt::WindowMinimized) &&
            !(widget->windowState() & Qt::WindowMinimized))
            emit restored();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace parvello
