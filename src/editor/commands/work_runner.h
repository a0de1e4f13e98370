#pragma once

// Runs a picture operation on a worker thread while the window keeps repainting under the busy
// cursor, with the progress bar moving. User input waits meanwhile, so no other command starts
// on the picture under the work.

#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <cstdint>
#include <future>

namespace parvello {

// What the progress bar shows once the work is done: some commands put it back to 0, others
// leave it as it was before.
enum class ProgressAfter : std::uint8_t { Reset, Keep };

template <typename Work>
auto runPictureWork(QProgressBar* progress, ProgressAfter after, Work work) {
    const int before = progress->value();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress->setRange(0, 0);
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    progress->setRange(0, 100);
    progress->setValue(after == ProgressAfter::Reset ? 0 : before);
    QApplication::restoreOverrideCursor();
    return result.get();
}

} // namespace parvello
