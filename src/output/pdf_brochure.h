#pragma once

// The PDF brochure: every slide in list order on A4 portrait pages (596 x 842 points) in the
// page grid, each with its label under it, a header with the date and page number on every
// page, and bookmarks: one contents entry, under it one per page, under that one per slide.

#include "imaging/output_file_check.h"
#include "imaging/picture.h"
#include "imaging/result.h"
#include "output/page_grid.h"
#include "presentation/presentation.h"
#include "presentation/slide.h"

#include <filesystem>
#include <functional>
#include <span>

namespace parvello {

struct BrochureOptions {
    std::int32_t columns = 1;
    std::int32_t rows = 1;
    SlideScaling scaling = SlideScaling::FitToCell;
};

// The brochure's page and its grid.
inline constexpr std::int32_t BrochurePageWidth = 596;
inline constexpr std::int32_t BrochurePageHeight = 842;
PageGridInput brochureGridInput(std::int32_t columns, std::int32_t rows);

// The names a brochure is written to: ".pdf" in any case.
const OutputKind& brochureOutputKind();

// The full-size picture of a slide; called on worker threads, `worker` numbering them from 0 so
// that each may keep buffers of its own.
using SlidePictureLoader = std::function<Result<Picture>(int worker, int index)>;

// Writes the brochure of the slides described by `slides` (label, width, height, saveAsJpeg)
// whose pictures `load` gives. Refuses no slides, a name brochureOutputKind() does not take and
// a grid with no room before anything is written; the file is replaced only when the whole document
// was written, so a failure keeps an older file as it was. `progress` is called after each slide on
// the calling thread.
Status WritePdfBrochure(std::span<const trslide> slides, const SlidePictureLoader& load,
                        const std::filesystem::path& path, const BrochureOptions& options,
                        const std::function<void(int done, int total)>& progress = {});

// The brochure of a presentation in memory.
Status WritePdfBrochure(Presentation& presentation, const std::filesystem::path& path,
                        const BrochureOptions& options,
                        const std::function<void(int done, int total)>& progress = {});

} // namespace parvello
