#include "designer/progress.h"

#include "ui/busy_bar.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

namespace parvello {

void Progress::start(int count) {
    // One item has no steps to count; the bar then shows that work is going on.
    if (count <= 1)
        showBusy(m_bar);
    else
        m_bar->setRange(1, count);
    m_bar->setValue(1);
    QCoreApplication::processEvents();
}

void Progress::step(int position) {
    m_bar->setValue(position);
    QCoreApplication::processEvents();
}

void Progress::finish() {
    // Position 0 lies below a range that starts at 1, so the idle range comes back first.
    endBusy(m_bar, 0, 100, 0);
}

} // namespace parvello
