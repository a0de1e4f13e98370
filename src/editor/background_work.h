#pragma once

// Runs slow file work (decoding, encoding, writing) on a worker thread while the window keeps
// repainting, with the busy cursor and a moving progress bar. User input waits meanwhile, so no
// command runs on the picture under the work.

#include "ui/busy_bar.h"

#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <future>

namespace parvello {

template <typename Work> auto runWhileRepainting(QProgressBar* progress, Work work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showBusy(progress);
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    endBusy(progress, 0, 100, 0);
    QApplication::restoreOverrideCursor();
    return result.get();
}

} // namespace parvello
