/*
 * Turns pictures into slides: each gets a palette if it has few colours, is shrunk to the slide
 * limit if asked, and receives a thumbnail before it is appended to the presentation. PrepareSlide
 * does the part that needs no presentation, and both ways of adding slides go through it.
 * AddSlideFromView prepares and appends one picture in turn. AddSlidesFromFiles splits the two
 * steps between a work callback and a result callback, and collects failures in its report instead
 * of stopping at them.
 */
#include "presentation/core/add_slide.h"

#include "imaging/codec.h"
#include "imaging/ops/canvas.h"
#include "imaging/ops/colour_count.h"
#include "imaging/ops/colour_reduction.h"
#include "imaging/ops/resample.h"
#include "presentation/core/fit_rect.h"
#include "presentation/core/ordered_work.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace parvello {

namespace {

constexpr std::size_t PaletteColours = 256;

bool hasJpgExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg";
}

Picture thumbnailOf(const Picture& staging, const Picture& full, int thumbnailWidth,
                    int thumbnailHeight, Rgb background, int threads) {
    const int tw = std::max(thumbnailWidth, 1);
    const int th = std::max(thumbnailHeight, 1);
    const int w = full.width();
    const int h = full.height();
    // One side over the box is enough to scale. The result then has the fitted size, which can be
    // smaller than the box in one direction; only the unscaled case below fills the whole box.
    if (tw < w || th < h) {
        // Both boxes have positive sides, so the fit cannot fail and rounds up to at least 1.
        const Result<Rect> fitted = FitRect(pictureRect(tw, th), pictureRect(w, h), Centre::Yes);
        // Scaling from the picture before shrinking avoids resampling twice; full steps in when
        // there is no such picture.
        const Picture& source = staging.isNull() ? full : staging;
        return resample(source, std::max(fitted->width(), 1), std::max(fitted->height(), 1),
                        ResampleFilter::Lanczos3, threads);
    }
    Picture thumbnail(tw, th);
    thumbnail.fill(background);
    // Centres the picture: a 100 x 50 one in a 209 x 156 box is drawn at 54, 53, the odd pixel
    // going to the right.
    drawPicture(thumbnail, full, (tw - w) / 2, (th - h) / 2);
    return thumbnail;
}

} // namespace

Picture MakeThumbnail(const Picture& staging, const Picture& full, int thumbnailWidth,
                      int thumbnailHeight, Rgb background) {
    return thumbnailOf(staging, full, thumbnailWidth, thumbnailHeight, background,
                       DefaultResampleThreads);
}

Result<PreparedSlide> PrepareSlide(Picture staging, const AddSlideSettings& settings, int threads) {
    if (staging.isNull())
        return Error{"The picture is empty"};
    // A picture of few colours gets a palette. The reduction keeps such a picture exactly as it
    // is; what matters is that a slide never holds a picture the palette could not describe.
    if (!staging.isMono() && countColours(staging, PaletteColours) <= PaletteColours) {
        if (Status reduced = reduceColours(staging, static_cast<int>(PaletteColours)); !reduced)
            return reduced.error();
    }

    PreparedSlide slide;
    slide.record.duration = settings.duration;
    // Provisional for files: AddSlidesFromFiles sets it again once it can look at the name.
    slide.record.saveAsJpeg = settings.saveAsJpeg ? 1 : 0;
    const int w = staging.width();
    const int h = staging.height();
    // Either side over its limit triggers shrinking: with a limit of 800 x 600, a 1000 x 300
    // picture is shrunk and a 600 x 400 one is kept, never enlarged.
    const bool shrinking = settings.shrink && (settings.maxWidth < w || settings.maxHeight < h);
    if (shrinking) {
        const Result<Rect> fitted = FitRect(pictureRect(settings.maxWidth, settings.maxHeight),
                                            pictureRect(w, h), Centre::Yes);
        if (!fitted)
            return Error{"Cannot shrink the picture to the slide size: " + fitted.error().message};
        // The result goes into slide.full and staging stays whole, because the thumbnail is still
        // to be made from it.
        resample(staging, slide.full, std::max(fitted->width(), 1), std::max(fitted->height(), 1),
                 ResampleFilter::Lanczos3, threads);
    }
    slide.thumbnail =
        thumbnailOf(staging, shrinking ? slide.full : staging, settings.thumbnailWidth,
                    settings.thumbnailHeight, settings.background, threads);
    // Must come after the thumbnail, which reads staging; the move leaves nothing there to scale
    // or draw.
    if (!shrinking)
        slide.full = std::move(staging);
    // Taken from the stored picture, so the record matches it whether or not it was shrunk.
    slide.record.width = slide.full.width();
    slide.record.height = slide.full.height();
    return slide;
}

Status AddSlideFromView(Presentation& presentation, Picture staging,
                        const AddSlideSettings& settings) {
    auto slide = PrepareSlide(std::move(staging), settings);
    if (!slide)
        return slide.error();
    return presentation.append(std::move(slide->record), std::move(slide->full),
                               std::move(slide->thumbnail));
}

AddFilesReport AddSlidesFromFiles(Presentation& presentation,
                                  const std::vector<std::filesystem::path>& files,
                                  const AddSlideSettings& settings,
                                  const std::function<void(int done, int total)>& progress) {
    AddFilesReport report;
    const int total = static_cast<int>(files.size());
    // Each worker decodes and shrinks a whole file; with one file alone the resampler gets
    // both cores instead.
    const int workers = std::min(total, DefaultSlideWorkers);
    const int resampleThreads = workers > 1 ? 1 : DefaultResampleThreads;
    // The first callback only reads files and settings, and the second alone changes the
    // presentation and the report. Keep that split, since several workers may be running the first
    // at once.
    runInOrder<PreparedSlide>(
        total, workers,
        [&](int, int index) -> Result<PreparedSlide> {
            const std::filesystem::path& file = files[static_cast<std::size_t>(index)];
            auto picture = readPictureFile(file);
            if (!picture)
                return picture.error();
            auto slide = PrepareSlide(std::move(*picture), settings, resampleThreads);
            // The file's name is added here because PrepareSlide knows only the picture; a reading
            // error is passed on unchanged.
            if (!slide)
                return Error{"Cannot add " + file.string() + ": " + slide.error().message};
            return slide;
        },
        [&](int index, Result<PreparedSlide>&& slide) {
            const std::filesystem::path& file = files[static_cast<std::size_t>(index)];
            if (!slide) {
                report.skipped.push_back({file, slide.error().message});
            } else {
                slide->record.label = file.filename().string();
                // Either the setting or the name is enough: "Photo.JPG" gives 1 even with the
                // setting off, while "photo.jpeg" then gives 0.
                slide->record.saveAsJpeg = settings.saveAsJpeg || hasJpgExtension(file) ? 1 : 0;
                const Status added = presentation.append(
                    std::move(slide->record), std::move(slide->full), std::move(slide->thumbnail));
                if (added)
                    ++report.added;
                else
                    report.skipped.push_back(
                        {file, "Cannot add " + file.string() + ": " + added.error().message});
            }
            // A skipped file counts as done too: the third of five reports 3 and 5 whether or not
            // it was added.
            if (progress)
                progress(index + 1, total);
            return true;
        });
    return report;
}

} // namespace parvello
