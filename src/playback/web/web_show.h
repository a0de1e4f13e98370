#pragma once

// The web slide show: one self-contained HTML file that plays the slides in any browser. The
// pictures are inside as data URIs (JPEG slides as JPEG, compressed slides as lossless PNG), the
// script is inside as well, and the page's security policy forbids fetching anything, so the
// file works offline and reaches nothing outside itself.

#include "imaging/output_file_check.h"
#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/presentation.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace parvello {

struct WebShowOptions {
    Rgb background{240, 240, 240};
    // Hundredths of a second, for slides whose own duration is 0.
    std::int32_t defaultDuration = 100;
};

// Writes the show; the file is replaced only when everything was written. An empty presentation
// writes nothing. `progress` is called after each slide.
Status WriteWebShow(const Presentation& presentation, const std::filesystem::path& path,
                    const WebShowOptions& options,
                    const std::function<void(int done, int total)>& progress = {});

// Whether a file name asks for a web show: it ends in ".html" or ".htm" (any case).
bool isWebShowName(const std::filesystem::path& path);

// The names a web show is written to; WriteWebShow refuses any other before writing.
const OutputKind& webShowOutputKind();

} // namespace parvello
