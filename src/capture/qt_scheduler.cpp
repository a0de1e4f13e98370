#include "capture/qt_scheduler.h"

#include <QTimer>

namespace parvello {

void QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    QTimer::singleShot(delay, &m_context, std::move(work));
}

} // namespace parvello
