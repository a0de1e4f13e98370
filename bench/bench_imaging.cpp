// The picture core's hot operations on a 1920 x 1080 screenshot-like picture.
//
//   parvello_bench_imaging [benchmark flags]
//   parvello_bench_imaging --make-fixture OUT.ppm   writes the picture and exits

#include "imaging/ops/colour_count.h"
#include "imaging/ops/colour_reduction.h"
#include "imaging/ops/resample.h"
#include "ppm.h"
#include "screenshot.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace parvello;

namespace {

const Picture& screenshot() {
    static const Picture picture = bench::makeScreenshot();
    return picture;
}

// Into a reused picture, as the slide code does. Arguments: width, height, threads.
void resampleInto(benchmark::State& state) {
    const Picture& src = screenshot();
    Picture out;
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    for (auto _ : state) {
        resample(src, out, width, height, ResampleFilter::Lanczos3, threads);
        benchmark::DoNotOptimize(out.bytes().data());
    }
}
BENCHMARK(resampleInto)
    ->ArgNames({"w", "h", "threads"})
    ->Args({800, 450, 1})
    ->Args({800, 450, 2})
    ->Args({209, 118, 1})
    ->Args({209, 118, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A fresh picture every time: shows what new memory costs on top.
void resampleFresh(benchmark::State& state) {
    const Picture& src = screenshot();
    for (auto _ : state) {
        Picture out = resample(src, 800, 450, ResampleFilter::Lanczos3);
        benchmark::DoNotOptimize(out.bytes().data());
    }
}
BENCHMARK(resampleFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every filter, enlarging and shrinking, to see that none falls off a cliff.
void resampleFilters(benchmark::State& state) {
    const Picture& src = screenshot();
    Picture out;
    const auto filter = *resampleFilterFromIndex(static_cast<int>(state.range(0)));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    for (auto _ : state) {
        resample(src, out, width, height, filter);
        benchmark::DoNotOptimize(out.bytes().data());
    }
    state.SetLabel(std::string(resampleFilterName(filter)));
}
BENCHMARK(resampleFilters)
    ->ArgNames({"filter", "w", "h"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1280}, {720}})
    ->Args({5, 2560, 1440})
    ->Args({5, 1920, 300})
    ->Args({5, 300, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void countScreenshotColours(benchmark::State& state) {
    const Picture& src = screenshot();
    const auto stopAfter = state.range(0) ? static_cast<std::size_t>(state.range(0)) : SIZE_MAX;
    std::size_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = countColours(src, stopAfter));
    state.counters["colours"] = static_cast<double>(count);
}
BENCHMARK(countScreenshotColours)->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond);

// Arguments: the picture's width (1920: the screenshot; 800: the screenshot shrunk to a slide of
// 800 x 450, what saving a slide reduces) and dithering on (1) or off (0).
void reduceScreenshotColours(benchmark::State& state) {
    const Picture src = state.range(0) == 1920
                            ? screenshot()
                            : resample(screenshot(), 800, 450, ResampleFilter::Lanczos3);
    Picture work = src;
    const Dithering dithering = state.range(1) ? Dithering::On : Dithering::Off;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.bytes().data(), src.bytes().data(), src.bytes().size());
        state.ResumeTiming();
        if (!reduceColours(work, 256, dithering))
            state.SkipWithError("colour reduction failed");
    }
}
BENCHMARK(reduceScreenshotColours)
    ->ArgNames({"width", "dither"})
    ->ArgsProduct({{1920, 800}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-fixture") == 0) {
        if (!bench::writePpm(argv[2], screenshot())) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
