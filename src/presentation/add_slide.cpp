#include "presentation/add_slide.h"

#include "imaging/codec.h"
#include "imaging/codecs/jpeg_frame_size.h"
#include "imaging/ops/colour_count.h"
#include "imaging/ops/colour_reduction.h"
#include "imaging/ops/resample.h"
#include "presentation/fit_rect.h"
#include "presentation/ordered_work.h"
#include "presentation/slide_sizes.h"
#include "presentation/streamed_slide.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace parvello {

namespace {

constexpr std::size_t PaletteColours = 256;

bool hasJpgExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg";
}

Picture thumbnailOf(const Picture& staging, const Picture& full, int thumbnailWidth,
                    int thumbnailHeight, Rgb background, int threads) {
    const std::optional<FrameSize> scaled =
        scaledThumbnailSize(thumbnailWidth, thumbnailHeight, full.width(), full.height());
    if (!scaled)
        return framedThumbnail(full, thumbnailWidth, thumbnailHeight, background);
    const Picture& source = staging.isNull() ? full : staging;
    return resample(source, scaled->width, scaled->height, ResampleFilter::Lanczos3, threads);
}

} // namespace

Picture MakeThumbnail(const Picture& staging, const Picture& full, int thumbnailWidth,
                      int thumbnailHeight, Rgb background, int threads) {
    return thumbnailOf(staging, full, thumbnailWidth, thumbnailHeight, background, threads);
}

namespace {

// The core's work on a staging picture that stands for a picture of nominalWidth x
// nominalHeight: the same picture, or one the JPEG decoder already scaled down. The slide and
// thumbnail sizes come from the nominal size, so they are those of a full decode.
Result<PreparedSlide> prepare(Picture staging, const AddSlideSettings& settings, int threads,
                              int nominalWidth, int nominalHeight) {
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
    slide.record.saveAsJpeg = settings.saveAsJpeg ? 1 : 0;
    const auto size = shrunkSize(nominalWidth, nominalHeight, settings);
    const bool shrinking = size.has_value();
    if (shrinking) {
        if (!*size)
            return size->error();
        resample(staging, slide.full, (*size)->width, (*size)->height, ResampleFilter::Lanczos3,
                 threads);
    }
    slide.thumbnail =
        thumbnailOf(staging, shrinking ? slide.full : staging, settings.thumbnailWidth,
                    settings.thumbnailHeight, settings.background, threads);
    if (!shrinking)
        slide.full = std::move(staging);
    slide.record.width = slide.full.width();
    slide.record.height = slide.full.height();
    return slide;
}

// The largest factor (8, 4 or 2) by which the JPEG decoder may scale a picture down while
// still giving at least as many pixels as the slide will have in each direction; 1 for none.
int jpegScaleFor(const FrameSize& size, const AddSlideSettings& settings) {
    if (!settings.shrink || (settings.maxWidth >= size.width && settings.maxHeight >= size.height))
        return 1;
    const Result<Rect> fitted = FitRect(pictureRect(settings.maxWidth, settings.maxHeight),
                                        pictureRect(size.width, size.height), Centre::Yes);
    if (!fitted)
        return 1;
    for (const int factor : {8, 4, 2}) {
        // The decoder rounds scaled sides up.
        if ((size.width + factor - 1) / factor >= 2 * fitted->width() &&
            (size.height + factor - 1) / factor >= 2 * fitted->height())
            return factor;
    }
    return 1;
}

// Reads a picture file for a new slide, letting the JPEG decoder skip detail the slide will not
// keep. A picture that will be shrunk is shrunk row by row as it is decoded where the format
// allows; a PNG, TIFF or BMP file is then also read in pieces, so it is never held whole.
Result<PreparedSlide> prepareFile(const std::filesystem::path& file,
                                  const AddSlideSettings& settings, int threads) {
    DecodeOptions options;
    StreamedSlide streamed(settings);
    options.rows = &streamed;
    std::optional<FrameSize> nominal;
    Result<Picture> picture = Error{"the picture is empty"};
    if (settings.shrink && readableInPieces(file)) {
        picture = readPictureFileInPieces(file, options);
        if (!picture)
            return picture.error();
    } else {
        auto bytes = readFileBytes(file);
        if (!bytes)
            return bytes.error();
        if (sniffFormat(*bytes) == ImageFormat::Jpeg) {
            nominal = jpegFrameSize(*bytes);
            if (nominal)
                options.jpegMaxScaleDown = jpegScaleFor(*nominal, settings);
        }
        picture = decodePicture(*bytes, options, formatFromExtension(file));
        if (!picture)
            return Error{"Cannot read " + file.string() + ": " + picture.error().message};
    }
    if (streamed.started()) {
        auto slide = streamed.finish();
        if (!slide)
            return Error{"Cannot read " + file.string() + ": " + slide.error().message};
        return slide;
    }
    if (options.jpegMaxScaleDown == 1)
        nominal = FrameSize{picture->width(), picture->height()};
    auto slide = prepare(std::move(*picture), settings, threads, nominal->width, nominal->height);
    if (!slide)
        return Error{"Cannot add " + file.string() + ": " + slide.error().message};
    return slide;
}

} // namespace

Result<PreparedSlide> PrepareSlide(Picture staging, const AddSlideSettings& settings, int threads) {
    const int width = staging.width();
    const int height = staging.height();
    return prepare(std::move(staging), settings, threads, width, height);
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
                                  const std::function<void(int done, int total)>& progress,
                                  const std::function<void()>& idle) {
    AddFilesReport report;
    const int total = static_cast<int>(files.size());
    // Each worker decodes and shrinks a whole file; with one file alone the resampler gets
    // both cores instead.
    const int workers = std::min(total, DefaultSlideWorkers);
    const int resampleThreads = workers > 1 ? 1 : DefaultResampleThreads;
    runInOrder<PreparedSlide>(
        total, workers,
        [&](int, int index) -> Result<PreparedSlide> {
            return prepareFile(files[static_cast<std::size_t>(index)], settings, resampleThreads);
        },
        [&](int index, Result<PreparedSlide>&& slide) {
            const std::filesystem::path& file = files[static_cast<std::size_t>(index)];
            if (!slide) {
                report.skipped.push_back({file, slide.error().message});
            } else {
                slide->record.label = file.filename().string();
                slide->record.saveAsJpeg = settings.saveAsJpeg || hasJpgExtension(file) ? 1 : 0;
                const Status added = presentation.append(
                    std::move(slide->record), std::move(slide->full), std::move(slide->thumbnail));
                if (added)
                    ++report.added;
                else
                    report.skipped.push_back(
                        {file, "Cannot add " + file.string() + ": " + added.error().message});
            }
            if (progress)
                progress(index + 1, total);
            return true;
        },
        [&idle] {
            if (idle)
                idle();
        });
    return report;
}

} // namespace parvello
