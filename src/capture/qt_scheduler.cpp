#include "capture/qt_scheduler.h"

#include <QTimer>

namespace parvello {

void QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    // A coarse timer may fire 5 % late, which would stretch every wait by up to 25 ms.
    QTimer::singleShot(delay, Qt::PreciseTimer, &m_context, std::move(work));
}

} // namespace parvello
