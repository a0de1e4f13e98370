// Timings of the presentation core for bench/presentation/run.sh, printed as "name value" lines:
//   pictures DIR COUNT   writes COUNT screenshot-like 1920 x 1080 PNG files into DIR
//   add PNG              decoding alone against adding the picture as a slide
//   files PNG...         adding many files in one run, per file
//   save-open COUNT      saving and opening a presentation of COUNT slides, JPEG and compressed,
//                        against the time the codecs alone need

#include "imaging/codec.h"
#include "imaging/ops/colour_count.h"
#include "imaging/ops/colour_reduction.h"
#include "imaging/ops/resample.h"
#include "measure.h"
#include "presentation/add_slide.h"
#include "presentation/picture_block.h"
#include "presentation/presentation_file.h"
#include "screenshot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace parvello;
using namespace parvello::bench;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_presentation: %s\n", message.c_str());
    std::exit(1);
}

// The base picture is drawn once and each file gets its own marked version by index, so the files
// differ while the costly drawing is not repeated.
int pictures(const std::filesystem::path& dir, int count) {
    std::filesystem::create_directories(dir);
    const Picture base = bench::makeScreenshot(1920, 1080);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%03d.png", i + 1);
        if (Status written =
                writePictureFile(dir / name, bench::markedScreenshot(base, i, 200, 120));
            !written)
            die(written.error().message);
    }
    return 0;
}

// Times the same PNG bytes in three separate loops: decoding alone, the whole add, then the single
// parts of an add. The file is read once beforehand, so disk time is in none of the figures.
int add(const std::filesystem::path& png) {
    auto bytes = readFileBytes(png);
    if (!bytes)
        die(bytes.error().message);
    constexpr int Runs = 15;
    // Each measured apart, as the designer's allocation pattern is that of a plain loop.
    std::vector<double> decode, prepare, added;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        auto picture = decodePicture(*bytes);
        if (!picture)
            die(picture.error().message);
        // The time is taken while the picture is still alive, so releasing it is not counted.
        decode.push_back(msSince(start));
    }
    // One presentation takes the slides of all the runs, so it grows to 15 slides as the loop goes
    // on.
    Presentation presentation;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        auto staging = decodePicture(*bytes);
        if (!staging)
            die(staging.error().message);
        // This second clock reading splits the run: `prepare` gets PrepareSlide alone, while
        // `added`, measured from `start`, covers decoding, preparing and appending.
        const auto decoded = Clock::now();
        auto slide = PrepareSlide(std::move(*staging), AddSlideSettings{});
        if (!slide)
            die(slide.error().message);
        prepare.push_back(msSince(decoded));
        if (Status appended = presentation.append(std::move(slide->record), std::move(slide->full),
                                                  std::move(slide->thumbnail));
            !appended)
            die(appended.error().message);
        added.push_back(msSince(start));
    }
    // The parts of the add, one at a time.
    auto picture = decodePicture(*bytes);
    std::vector<double> count, shrink, thumbnail;
    // Kept outside the loop, so each run shrinks into the same picture object; the thumbnail below
    // is a new picture each time.
    Picture full;
    for (int run = 0; run < Runs; ++run) {
        auto start = Clock::now();
        countColours(*picture, 256);
        count.push_back(msSince(start));
        start = Clock::now();
        resample(*picture, full, 800, 450, ResampleFilter::Lanczos3);
        shrink.push_back(msSince(start));
        start = Clock::now();
        // Made from the decoded picture, not from the 800 x 450 one. The height keeps that slide's
        // shape: 209 * 450 / 800 = 117.6, so 118.
        const Picture small = resample(*picture, 209, 118, ResampleFilter::Lanczos3);
        thumbnail.push_back(msSince(start));
    }
    std::printf("add_count_colours_ms %.2f\n", median(count));
    std::printf("add_shrink_ms %.2f\n", median(shrink));
    std::printf("add_thumbnail_ms %.2f\n", median(thumbnail));
    const double decodeMs = median(decode);
    const double addMs = median(added);
    std::printf("png_decode_ms %.2f\n", decodeMs);
    std::printf("add_slide_ms %.2f\n", addMs);
    std::printf("add_shrink_thumbnail_ms %.2f\n", median(prepare));
    // How many times a bare decode the whole add costs: an add of 30 ms over a decode of 20 ms
    // prints 1.50.
    std::printf("add_over_decode %.2f\n", addMs / decodeMs);
    return 0;
}

// Times one AddSlidesFromFiles call over the whole list and divides by the number added, so the
// figure is a mean for the batch and not a time for any single file.
int files(const std::vector<std::filesystem::path>& paths) {
    Presentation presentation;
    const auto start = Clock::now();
    const AddFilesReport report = AddSlidesFromFiles(presentation, paths, AddSlideSettings{});
    const double ms = msSince(start);
    // One skipped file ends the run with its reason, so no mean is printed for a batch that was
    // only partly added.
    if (!report.skipped.empty())
        die(report.skipped.front().reason);
    std::printf("files_added %d\n", report.added);
    std::printf("files_ms_per_file %.2f\n", ms / report.added);
    return 0;
}

// The codecs' own work for one slide, on one thread: what a save cannot avoid.
double codecMsForSave(const Picture& slide, bool jpeg) {
    // reduceColours works in place, so it gets a copy and the caller's slide stays as it was for
    // the next use. The copy is made before the clock starts.
    Picture picture = slide;
    const auto start = Clock::now();
    Bytes block;
    // Only the compressed format needs at most 256 colours. For JPEG the test stops at once and
    // not even the count runs; a compressed slide with 200 colours is counted but goes to the
    // encoder unreduced.
    if (!jpeg && countColours(picture, 256) > 256 && !reduceColours(picture, 256))
        die("reduction failed");
    if (!encodePictureBlock(picture, jpeg ? BlockFormat::Jpeg : BlockFormat::CompressedBmp, block))
        die("encoding failed");
    return msSince(start);
}

// For each of the two formats this builds a presentation, times the codecs alone, then the real
// save, then reading and decoding block by block, then the real open. The order matters: both
// opening steps read the file that the save has just written.
int saveOpen(int count) {
    const Picture base = bench::makeScreenshot(1920, 1080);
    std::vector<PreparedSlide> prepared;
    // Four prepared slides stand in for any COUNT: slide i uses entry i % 4, so the fifth slide
    // repeats the first. Preparing therefore costs the same for 4 slides as for 400.
    for (int i = 0; i < 4; ++i) {
        auto slide = PrepareSlide(bench::markedScreenshot(base, i, 200, 120), AddSlideSettings{});
        if (!slide)
            die(slide.error().message);
        prepared.push_back(std::move(*slide));
    }
    // The process id in the name keeps two runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("parvello-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    for (const bool jpeg : {true, false}) {
        const char* kind = jpeg ? "jpeg" : "compressed";
        Presentation presentation;
        for (int i = 0; i < count; ++i) {
            const PreparedSlide& slide = prepared[static_cast<std::size_t>(i % 4)];
            // The prepared slides serve both formats, so the flag is set on a copy of the record.
            // It must be set before the append, which is handed this copy.
            trslide record = slide.record;
            record.saveAsJpeg = jpeg;
            if (Status appended = presentation.append(record, slide.full, slide.thumbnail);
                !appended)
                die(appended.error().message);
        }
        // The wall figure adds up what codecMsForSave returns and so leaves out its picture
        // copies; the processor figure is taken around the whole loop and includes them.
        double codecs = 0;
        double codecsCpu = cpuMs();
        for (int i = 0; i < count; ++i)
            codecs += codecMsForSave(prepared[static_cast<std::size_t>(i % 4)].full, jpeg);
        codecsCpu = cpuMs() - codecsCpu;

        const auto path = dir / (std::string(kind) + ".pvs");
        double cpu = cpuMs();
        auto start = Clock::now();
        if (Status saved = SavePresentationFile(presentation, path, {}); !saved)
            die(saved.error().message);
        const double saveMs = msSince(start);
        const double saveCpu = cpuMs() - cpu;

        // The open's codec work: reading and decoding each block, and the thumbnails.
        auto reader = PresentationReader::open(path);
        if (!reader)
            die(reader.error().message);
        double decodeMs = 0;
        double thumbMs = 0;
        double decodeCpu = cpuMs();
        // One set of buffers is passed to every read instead of a new set for each block.
        BlockBuffers buffers;
        for (int i = 0; i < count; ++i) {
            auto t = Clock::now();
            auto picture = reader->readPicture(i, buffers);
            if (!picture)
                die(picture.error().message);
            decodeMs += msSince(t);
            // The timer restarts between the two steps, so decoding and thumbnails add up apart in
            // wall time, while decodeCpu covers both together.
            t = Clock::now();
            const Picture thumbnail = MakeThumbnail(*picture, *picture, 209, 156, {});
            thumbMs += msSince(t);
        }
        decodeCpu = cpuMs() - decodeCpu;
        // From here the whole open is timed on the same file, to be set against decodeMs plus
        // thumbMs from the loop above.
        cpu = cpuMs();
        start = Clock::now();
        auto opened = OpenPresentationFile(path, AddSlideSettings{});
        if (!opened)
            die(opened.error().message);
        const double openMs = msSince(start);
        const double openCpu = cpuMs() - cpu;

        std::printf("%s_slides %d\n", kind, count);
        // Decimal megabytes: a file of 2,500,000 bytes prints 2.5.
        std::printf("%s_file_mb %.1f\n", kind, std::filesystem::file_size(path) / 1e6);
        std::printf("%s_save_codecs_ms %.0f\n", kind, codecs);
        std::printf("%s_save_codecs_cpu_ms %.0f\n", kind, codecsCpu);
        std::printf("%s_save_wall_ms %.0f\n", kind, saveMs);
        std::printf("%s_save_cpu_ms %.0f\n", kind, saveCpu);
        std::printf("%s_open_decode_ms %.0f\n", kind, decodeMs);
        std::printf("%s_open_thumbnails_ms %.0f\n", kind, thumbMs);
        std::printf("%s_open_decode_thumbnails_cpu_ms %.0f\n", kind, decodeCpu);
        std::printf("%s_open_wall_ms %.0f\n", kind, openMs);
        std::printf("%s_open_cpu_ms %.0f\n", kind, openCpu);
    }
    // Both formats' files go together once the last one has been measured.
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Without arguments the command is empty, matches nothing below and ends at the usage text.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "pictures" && argc == 4)
        return pictures(argv[2], std::atoi(argv[3]));
    if (command == "add" && argc == 3)
        return add(argv[2]);
    if (command == "files" && argc >= 3)
        return files(std::vector<std::filesystem::path>(argv + 2, argv + argc));
    // atoi gives 0 for text that is not a number, and the lower bound turns that, or a negative
    // count, into one slide.
    if (command == "save-open" && argc == 3)
        return saveOpen(std::max(1, std::atoi(argv[2])));
    std::fprintf(stderr,
                 "usage: %s pictures DIR COUNT | add PNG | files PNG... | save-open COUNT\n",
                 argv[0]);
    // Wrong usage exits with 2, a failed measurement with 1 through die.
    return 2;
}
