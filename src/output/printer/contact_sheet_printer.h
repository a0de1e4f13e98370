#pragma once

// Contact sheets: the chosen slides in a grid of columns × rows per page, each with its label
// under it and the page number in the top margin.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "output/page_grid.h"

#include <functional>
#include <string>
#include <vector>

class QPrinter;

namespace parvello {

struct ContactSheetSlide {
    std::string label; // UTF-8
    int width = 0;
    int height = 0;
};

struct ContactSheetOptions {
    int columns = 1;
    int rows = 1;
    SlideScaling scaling = SlideScaling::FitToCell;
};

struct ContactSheetCallbacks {
    // The picture of slide i of the list given; it must have the record's size.
    std::function<Result<Picture>(int)> picture;
    // Before each page (from 1), so the caller can show progress and repaint.
    std::function<void(int)> pageStarted;
};

// The pages the job takes, so that progress can be shown against it.
int contactSheetPageCount(const ContactSheetOptions& options, int slides);

// Prints the slides in the order given. Refuses a grid that leaves no room in its cells before
// anything is sent; an error on the way cancels the job.
Status printContactSheets(QPrinter& printer, const std::vector<ContactSheetSlide>& slides,
                          const ContactSheetOptions& options,
                          const ContactSheetCallbacks& callbacks);

} // namespace parvello
