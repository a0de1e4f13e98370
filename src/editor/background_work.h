#pragma once

// Runs slow file work (decoding, encoding, writing) on a worker thread while the window keeps
// repainting, with the busy cursor and a moving progress bar. User input waits meanwhile, so no
// command runs on the picture under the work.

#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <future>

namespace parvello {

template <typename Work> auto runWhileRepainting(QProgressBar* progress, Work work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress->setRange(0, 0);
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    progress->setRange(0, 100);
    progress->setValue(0);
    QApplication::restoreOverrideCursor();
    return result.get();
}

} // namespace parvello
