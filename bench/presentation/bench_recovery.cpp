// The working copy of unsaved work, side by side with the work it follows:
//   journal DIR COUNT   adding COUNT 1920 x 1080 screenshots as slides, each followed by the
//                       working copy's update: the update's cost against the add's, and the
//                       fsync calls per added slide; with the syncs on the adding thread, then
//                       on their own thread as the designer has them
//   restore DIR COUNT   restoring COUNT 800 x 600 slides from a working copy against opening a
//                       presentation file of the same slides (JPEG blocks)
// DIR holds the cache folder (XDG_CACHE_HOME); it should be on the disk the user's cache is on.

#include "measure.h"
#include "presentation/add_slide.h"
#include "presentation/presentation_file.h"
#include "presentation/working_copy.h"
#include "presentation/working_copy_folder.h"
#include "screenshot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace parvello;
using namespace parvello::bench;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_recovery: %s\n", message.c_str());
    std::exit(1);
}

// `background`: the syncs run on their own thread, as the designer has them; what is timed is
// the interface thread's part, and what the syncs finished is collected before each update.
void journal(int count, bool background) {
    const Picture base = bench::makeScreenshot(1920, 1080);
    Presentation presentation;
    WorkingCopy copy(workingCopyRoot());
    if (background)
        copy.syncInBackground({});
    const JournalSettings settings{{"File", ""}};
    AddSlideSettings addSettings;
    std::vector<double> addWall, addCpu, copyWall, copyCpu;
    int fsyncs = 0;
    for (int i = 0; i < count; ++i) {
        Picture staging = bench::markedScreenshot(base, i, 100, 60);
        double cpu = cpuMs();
        auto start = Clock::now();
        if (Status added = AddSlideFromView(presentation, std::move(staging), addSettings); !added)
            die(added.error().message);
        addWall.push_back(msSince(start));
        addCpu.push_back(cpuMs() - cpu);

        const int before = copy.counters().fsyncs;
        cpu = cpuMs();
        start = Clock::now();
        if (Status collected = copy.collect(presentation); !collected)
            die(collected.error().message);
        if (Status kept = copy.update(presentation, true, settings); !kept)
            die(kept.error().message);
        copyWall.push_back(msSince(start));
        copyCpu.push_back(cpuMs() - cpu);
        // The first update writes the whole journal; the steady state is what each add costs.
        if (i > 0)
            fsyncs += copy.counters().fsyncs - before;
    }
    copy.settle();
    std::printf("# syncs %s\n", background ? "on their own thread" : "on the adding thread");
    std::printf("add_wall_ms %.2f\nadd_cpu_ms %.2f\njournal_wall_ms %.2f\njournal_cpu_ms %.2f\n"
                "journal_share_wall %.3f\njournal_share_cpu %.3f\nfsyncs_per_add %.2f\n"
                "journal_bytes %llu\n",
                median(addWall), median(addCpu), median(copyWall), median(copyCpu),
                median(copyWall) / median(addWall), median(copyCpu) / median(addCpu),
                count > 1 ? double(fsyncs) / (count - 1) : 0.0,
                static_cast<unsigned long long>(copy.counters().journalBytes));
    copy.discard();
}

int restore(const std::filesystem::path& dir, int count) {
    const Picture base = bench::makeScreenshot(800, 600);
    AddSlideSettings settings;
    const std::filesystem::path file = dir / "slides.pvs";
    std::filesystem::path folder;
    {
        Presentation presentation;
        for (int i = 0; i < count; ++i) {
            Picture full = bench::markedScreenshot(base, i, 100, 60);
            Picture thumbnail = MakeThumbnail(full, full, settings.thumbnailWidth,
                                              settings.thumbnailHeight, settings.background);
            trslide record;
            record.saveAsJpeg = 1;
            record.label = "slide " + std::to_string(i + 1);
            if (Status added = presentation.append(record, std::move(full), std::move(thumbnail));
                !added)
                die(added.error().message);
        }
        WorkingCopy copy(workingCopyRoot());
        if (Status kept = copy.update(presentation, true, {}); !kept)
            die(kept.error().message);
        folder = copy.folder();
        if (Status saved = SavePresentationFile(presentation, file, {}); !saved)
            die(saved.error().message);
    } // the working copy stays, as a killed designer leaves it

    double cpu = cpuMs();
    auto start = Clock::now();
    auto opened = OpenPresentationFile(file, settings);
    const double openWall = msSince(start);
    const double openCpu = cpuMs() - cpu;
    if (!opened)
        die(opened.error().message);
    opened = Error{};

    cpu = cpuMs();
    start = Clock::now();
    auto restored = RestoreWorkingCopy(folder, settings);
    const double restoreWall = msSince(start);
    const double restoreCpu = cpuMs() - cpu;
    if (!restored || restored->presentation.count() != count || restored->unrestored != 0)
        die("the restore did not give every slide back");
    std::printf("open_wall_ms %.0f\nopen_cpu_ms %.0f\nrestore_wall_ms %.0f\nrestore_cpu_ms %.0f\n"
                "restore_over_open_wall %.2f\nrestore_over_open_cpu %.2f\n",
                openWall, openCpu, restoreWall, restoreCpu, restoreWall / openWall,
                restoreCpu / openCpu);
    (void)RemoveWorkingCopy(folder);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        die("usage: parvello_bench_recovery journal|restore DIR COUNT");
    const std::string mode = argv[1];
    const std::filesystem::path dir = argv[2];
    const int count = std::atoi(argv[3]);
    std::filesystem::create_directories(dir);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    if (mode == "journal") {
        journal(count, false);
        journal(count, true);
        return 0;
    }
    if (mode == "restore")
        return restore(dir, count);
    die("unknown mode " + mode);
}
