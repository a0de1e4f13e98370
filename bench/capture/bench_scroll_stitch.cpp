// The scrolling capture's own work beside the grab it follows: joining a 1920 x 1080 grab that
// scrolled 120 rows onto the picture so far, against grabbing the same area through shared
// memory; the whole join of a 10,000-row page; and, with --memory, the peak memory of a
// 20,000-row picture against the picture's own size.
//
//   parvello_bench_scroll_stitch [benchmark flags]     (starts its own Xvfb unless $DISPLAY is set)
//   parvello_bench_scroll_stitch --memory

#include "bench_display.h"
#include "capture/scroll_stitcher.h"
#include "platform/x11/x11_screen_grabber.h"
#include "screenshot.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>

using namespace parvello;

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Step = 120;

// A tall page of screenshot-like tiles, each tinted apart so that no stretch repeats.
const Picture& page(int rows) {
    static Picture tall;
    if (tall.height() >= rows)
        return tall;
    const Picture tile = bench::makeScreenshot(Width, Height);
    tall = Picture(Width, rows);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* from = tile.row(y % Height);
        std::uint8_t* to = tall.row(y);
        const auto tint = static_cast<std::uint8_t>(y / Height * 37);
        for (int i = 0; i < Width * 3; ++i)
            to[i] = static_cast<std::uint8_t>(from[i] ^ (i % 3 == 0 ? tint : 0));
    }
    return tall;
}

Picture view(int offset) {
    Picture grab(Width, Height);
    const Picture& tall = page(offset + Height);
    for (int y = 0; y < Height; ++y)
        std::memcpy(grab.row(y), tall.row(offset + y), static_cast<std::size_t>(Width) * 3);
    return grab;
}

// A step of a capture under way: two grabs are joined already, so the distance of the last step
// is known and the first grab's rows are in the picture, as they are from the third grab on.
void joinOneGrab(benchmark::State& state) {
    const Picture first = view(0);
    const Picture second = view(Step);
    const Picture third = view(2 * Step);
    std::unique_ptr<ScrollStitcher> stitcher;
    for (auto _ : state) {
        // Setting up and tearing down (giving the picture's memory back) are not the step's.
        state.PauseTiming();
        stitcher.reset();
        stitcher = std::make_unique<ScrollStitcher>(20000);
        (void)stitcher->add(first);
        (void)stitcher->add(second);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stitcher->add(third));
    }
}
BENCHMARK(joinOneGrab)->Unit(benchmark::kMillisecond);

void grabTheArea(benchmark::State& state) {
    static bench::BenchDisplay display;
    static const bool shown = (display.showOnRoot(view(0)), true);
    (void)shown;
    auto grabber = x11::X11ScreenGrabber::open(display.name());
    if (!grabber)
        return state.SkipWithError("no display");
    Picture picture;
    for (auto _ : state)
        if (!(*grabber)->grabArea({0, 0, Width, Height}, picture))
            return state.SkipWithError("grab failed");
}
BENCHMARK(grabTheArea)->Unit(benchmark::kMillisecond);

void joinAWholePage(benchmark::State& state) {
    constexpr int PageRows = 10000;
    std::vector<Picture> grabs;
    for (int offset = 0; offset + Height <= PageRows; offset += Step)
        grabs.push_back(view(offset));
    for (auto _ : state) {
        ScrollStitcher stitcher(20000);
        for (const Picture& grab : grabs)
            (void)stitcher.add(grab);
        benchmark::DoNotOptimize(stitcher.finish());
    }
    state.counters["grabs"] = static_cast<double>(grabs.size());
}
BENCHMARK(joinAWholePage)->Unit(benchmark::kMillisecond);

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Joins grabs made one at a time, as a capture does, into a 20,000-row picture.
int measureMemory() {
    constexpr int Rows = 20000;
    (void)page(Rows);
    // The page stands in for the screen; what the capture itself holds is measured above it.
    const long before = peakKilobytes();
    ScrollStitcher stitcher(Rows);
    Picture grab;
    for (int offset = 0; offset + Height <= Rows; offset += Step) {
        grab = view(offset);
        (void)stitcher.add(grab);
    }
    grab = {};
    const Picture result = stitcher.finish();
    const long used = peakKilobytes() - before;
    const double pictureKb = static_cast<double>(result.bytes().size()) / 1024.0;
    std::printf("picture %d x %d: %.0f MB; peak memory while joining: %.0f MB (%.2f x)\n",
                result.width(), result.height(), pictureKb / 1024.0, used / 1024.0,
                used / pictureKb);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return measureMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
