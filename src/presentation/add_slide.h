#pragma once

// Adding slides: the one core every source of pictures ends in (captures, files, clipboard,
// scanner), the thumbnail rule, and adding a list of picture files.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/presentation.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parvello {

// The designer's settings that shape a new slide.
struct AddSlideSettings {
    bool shrink = true; // "Shrink to Slide Size"
    int maxWidth = 800;
    int maxHeight = 600;
    int duration = 100;      // hundredths of a second
    bool saveAsJpeg = false; // "Save all new as JPG"
    int thumbnailWidth = 209;
    int thumbnailHeight = 156;
    // Fills the thumbnails of small pictures; the light button-face colour by default.
    Rgb background{240, 240, 240};
};

// A new slide made ready, not yet in a presentation: the record, the full-size picture as it
// will be stored and the thumbnail.
struct PreparedSlide {
    trslide record;
    Picture full;
    Picture thumbnail;
};

// The work of the core that touches no presentation, so it can run on a worker thread.
// `threads` is passed to the resampler.
Result<PreparedSlide> PrepareSlide(Picture staging, const AddSlideSettings& settings,
                                   int threads = 2);

// The core: makes a slide of the staging picture and appends it as the last slide. A picture
// with at most 256 colours is reduced to a palette (which leaves it as it is); one larger than
// the maximum slide size is shrunk into it with Lanczos-3 when shrinking is on, never enlarged.
// A black-and-white picture stays black-and-white unless it is shrunk, which gives it grey
// levels and so makes it 24-bit.
Status AddSlideFromView(Presentation& presentation, Picture staging,
                        const AddSlideSettings& settings);

// The thumbnail of a slide whose full-size picture is `full`: `staging` (the picture before any
// shrinking) scaled with Lanczos-3 to fit the thumbnail box when `full` is larger than the box in
// either direction; otherwise `full` unscaled in the middle of a box-sized field of `background`.
// Always 24-bit. `threads` is passed to the resampler.
Picture MakeThumbnail(const Picture& staging, const Picture& full, int thumbnailWidth,
                      int thumbnailHeight, Rgb background, int threads = 2);

struct SkippedFile {
    std::filesystem::path path;
    std::string reason; // names the file
};

struct AddFilesReport {
    int added = 0;
    std::vector<SkippedFile> skipped;
};

// Adds one slide per picture file, in order, labelled with the file's name. A slide is saved as
// JPEG when the settings ask for it for all new slides, else exactly when the name ends in ".jpg"
// (any case). A file that cannot be read is skipped and reported; the others are still added.
// `progress` is called on the calling thread after each file with the number done so far.
// The files are read on worker threads; while the calling thread waits for one, it calls `idle`
// (when given) every few milliseconds, so that a window's events keep running.
AddFilesReport AddSlidesFromFiles(Presentation& presentation,
                                  const std::vector<std::filesystem::path>& files,
                                  const AddSlideSettings& settings,
                                  const std::function<void(int done, int total)>& progress = {},
                                  const std::function<void()>& idle = {});

} // namespace parvello
