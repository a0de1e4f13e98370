/*
 * Turns a reader's index and picture blocks into a Presentation. One callback runs on the workers,
 * where it decodes a picture and makes its thumbnail; the other takes the results in slide order,
 * appends them and reports progress. That order matters because append() gives each slide the next
 * index. The first failure is kept in `status`, and the partly filled presentation is then
 * dropped.
 */
#include "presentation/ordered_work.h"
#include "presentation/presentation_file.h"

#include <utility>
#include <vector>

namespace parvello {

namespace {

struct DecodedSlide {
    Picture full;
    Picture thumbnail;
};

} // namespace

Result<Presentation> OpenPresentation(const PresentationReader& reader,
                                      const AddSlideSettings& thumbnailSettings,
                                      const std::function<void(int done, int total)>& progress,
                                      const DecodeOptions& decodeOptions) {
    const PresentationIndex& index = reader.index();
    Presentation presentation;
    // One set for each worker, chosen by worker number: no two workers write to the same memory,
    // and a worker uses its buffers again from slide to slide.
    std::vector<BlockBuffers> buffers(DefaultSlideWorkers);
    Status status;
    runInOrder<DecodedSlide>(
        index.count, DefaultSlideWorkers,
        [&](int worker, int slide) -> Result<DecodedSlide> {
            auto picture =
                reader.readPicture(slide, buffers[static_cast<std::size_t>(worker)], decodeOptions);
            if (!picture)
                return picture.error();
            DecodedSlide decoded;
            // Must come before the move below, which empties `picture`.
            decoded.thumbnail =
                MakeThumbnail(*picture, *picture, thumbnailSettings.thumbnailWidth,
                              thumbnailSettings.thumbnailHeight, thumbnailSettings.background,
                              1); // the workers keep both cores busy already
            decoded.full = std::move(*picture);
            return decoded;
        },
        [&](int slide, Result<DecodedSlide>&& decoded) {
            if (!decoded) {
                // Stored outside the callback, so the check after runInOrder() can return it.
                status = decoded.error();
                return false;
            }
            // A copy, since the index is const; append() overwrites its width and height with
            // those of the decoded picture.
            trslide record = index.slides[static_cast<std::size_t>(slide)];
            // Older files may hold any non-zero byte for "true".
            record.centred = record.centred ? 1 : 0;
            record.saveAsJpeg = record.saveAsJpeg ? 1 : 0;
            status = presentation.append(std::move(record), std::move(decoded->full),
                                         std::move(decoded->thumbnail));
            if (!status)
                return false;
            if (progress)
                progress(slide + 1, index.count);
            return true;
        });
    if (!status)
        return status.error();
    return presentation;
}

Result<Presentation>
OpenPresentationFile(const std::filesystem::path& path, const AddSlideSettings& thumbnailSettings,
                     const std::function<void(int done, int total)>& progress) {
    auto reader = PresentationReader::open(path);
    if (!reader)
        return reader.error();
    return OpenPresentation(*reader, thumbnailSettings, progress);
}

} // namespace parvello
