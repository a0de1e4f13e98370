/*
 * Polls a yes-or-no probe on a timer and signals only when the answer differs from the last one.
 */
#include "designer/tray_watch.h"

#include <QTimer>

namespace parvello {

// The probe runs once here, so isAvailable() is right before the first tick. m_available must stay
// declared after m_probe, which it calls.
TrayWatch::TrayWatch(std::function<bool()> probe, std::chrono::milliseconds interval,
                     QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_timer(new QTimer(this)),
      m_available(m_probe()) {
    m_timer->setInterval(interval);
    connect(m_timer, &QTimer::timeout, this, &TrayWatch::check);
    m_timer->start();
}

void TrayWatch::check() {
    const bool available = m_probe();
    if (available == m_available)
        return;
    // Stored before the signal, so that a slot asking isAvailable() gets the new state.
    m_available = available;
    emit availabilityChanged(available);
}

} // namespace parvello
