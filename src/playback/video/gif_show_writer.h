#pragma once

// Shows as animated GIFs through giflib: each frame stores only the part of the canvas that
// changed since the one before, with a palette of its own (the exact colours when the part has
// at most 256, else an adaptive palette), waits its slide's time and the show loops for ever.

#include "imaging/result.h"
#include "playback/video/show_frames.h"

#include <filesystem>

namespace parvello {

// Writes the show; the file is replaced only when everything was written. An empty presentation
// writes nothing.
Status WriteGifShow(const Presentation& presentation, const std::filesystem::path& path,
                    const ShowExportOptions& options, const ExportProgress& progress = {});

} // namespace parvello
