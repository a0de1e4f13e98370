// parvello_ops IN.ppm [REPEAT [NAME]]
//
// Times each of the editor's picture operations and effect computations on a PPM picture and
// prints one line per operation: its name, the best wall time of REPEAT runs and the processor
// time of all threads in that run, in milliseconds (on a busy machine the processor time shows
// the work better than the wall time).
// In-place operations work on a fresh copy each run; making the copy is not timed. With NAME
// only that operation runs. compare_ops.sh sets the figures beside ImageMagick's.

#include "imaging/ops/black_and_white.h"
#include "imaging/ops/colour_adjust.h"
#include "imaging/ops/convolution.h"
#include "imaging/ops/distortions.h"
#include "imaging/ops/fft_filter.h"
#include "imaging/ops/flip.h"
#include "imaging/ops/morphology.h"
#include "imaging/ops/remove_noise.h"
#include "imaging/ops/rotate.h"
#include "imaging/ops/sizing.h"
#include "imaging/ops/tone.h"
#include "ppm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace parvello;

namespace {

double processorMs() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
}

struct Operation {
    std::string name;
    // Gets a fresh copy of the source to change or read; returns the result to keep alive.
    std::function<void(Picture& work, Picture& out)> run;
};

std::vector<Operation> operations(FftFilter& fft) {
    constexpr Rgb White{255, 255, 255};
    return {
        {"negative", [](Picture& p, Picture&) { negative(p); }},
        {"gray", [](Picture& p, Picture&) { convertToGray(p); }},
        {"flip", [](Picture& p, Picture&) { flip(p, FlipDirection::Vertical); }},
        {"rotate30", [=](Picture& p, Picture& o) { o = *rotate(p, 30, Antialias::On, White); }},
        {"rotate90", [=](Picture& p, Picture& o) { o = *rotate(p, 90, Antialias::On, White); }},
        {"resample",
         [](Picture& p, Picture& o) { o = *resampleTo(p, 1280, 720, ResampleFilter::Lanczos3); }},
        {"colors256", [](Picture& p, Picture&) { (void)convertTo(p, 256); }},
        {"ordered", [](Picture& p, Picture&) { convertToBWOrdered(p); }},
        {"threshold", [](Picture& p, Picture&) { convertToBWThreshold(p, AutomaticThreshold); }},
        {"removenoise", [](Picture& p, Picture&) { removeNoise(p, 10, InvertBits::Yes); }},
        {"erode",
         [](Picture& p, Picture& o) {
             applyMorphology(p, o, {MorphOperation::Erode, 3});
         }},
        {"fft",
         [&fft](Picture& p, Picture& o) {
             (void)fft.analyse(p);
             fft.apply({{{900, 500, 120, 80}}, FftRegionMode::Remove}, o);
         }},
        // Preview recomputations of the effect dialog's pages.
        {"contrast",
         [](Picture& p, Picture& o) {
             adjustContrast(p, o, {40, 10});
         }},
        {"hsv",
         [](Picture& p, Picture& o) {
             adjustHsv(p, o, {30, 20, -10});
         }},
        {"hsl",
         [](Picture& p, Picture& o) {
             adjustHsl(p, o, {30, 20, -10});
         }},
        {"rgb",
         [](Picture& p, Picture& o) {
             adjustRgb(p, o, {20, -30, 40});
         }},
        {"equalize", [](Picture& p, Picture& o) { equalize(p, o, {}); }},
        {"fftregions",
         [&fft](Picture&, Picture& o) {
             fft.apply({{{900, 500, 120, 80}}, FftRegionMode::Keep}, o);
         }},
        {"userfilter",
         [](Picture& p, Picture& o) {
             applyUserFilter(p, o, {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0});
         }},
        {"bumpmap", [](Picture& p, Picture& o) { applyBumpMap(p, o, {}); }},
        {"lens",
         [](Picture& p, Picture& o) {
             applyLens(p, o, {-1, -1, 400, 2.5});
         }},
        {"wave",
         [](Picture& p, Picture& o) {
             applyWave(p, o, {10, 60, 0, true});
         }},
        {"morphopen",
         [](Picture& p, Picture& o) {
             applyMorphology(p, o, {MorphOperation::Open, 5});
         }},
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IN.ppm [REPEAT [NAME]]\n", argv[0]);
        return 2;
    }
    const auto src = bench::readPpm(argv[1]);
    if (!src) {
        std::fprintf(stderr, "%s: not a readable PPM\n", argv[1]);
        return 1;
    }
    const int repeat = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const std::string only = argc > 3 ? argv[3] : "";
    FftFilter fft;
    if (!fft.analyse(*src).ok()) {
        std::fprintf(stderr, "the frequency transform failed\n");
        return 1;
    }
    Picture work;
    Picture out;
    for (const Operation& op : operations(fft)) {
        if (!only.empty() && op.name != only)
            continue;
        double bestWall = 1e300;
        double bestCpu = 0;
        for (int i = 0; i < repeat; ++i) {
            work = *src;
            const double startCpu = processorMs();
            const auto start = std::chrono::steady_clock::now();
            op.run(work, out);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            if (took.count() < bestWall) {
                bestWall = took.count();
                bestCpu = processorMs() - startCpu;
            }
        }
        std::printf("%s %.1f %.1f\n", op.name.c_str(), bestWall, bestCpu);
    }
    return 0;
}
