#pragma once

// Runs a picture operation on a worker thread as file work runs (background_work.h), and then
// leaves the progress bar as the command wants it.

#include "editor/background_work.h"

#include <cstdint>

namespace parvello {

// What the progress bar shows once the work is done: some commands put it back to 0, others
// leave it as it was before.
enum class ProgressAfter : std::uint8_t { Reset, Keep };

template <typename Work>
auto runPictureWork(QProgressBar* progress, ProgressAfter after, Work work) {
    const int before = progress->value();
    auto result = runWhileRepainting(progress, std::move(work));
    if (after == ProgressAfter::Keep)
        progress->setValue(before);
    return result;
}

} // namespace parvello
