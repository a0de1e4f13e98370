// parvello_resample IN.ppm OUT.ppm WIDTH HEIGHT [FILTER [REPEAT]]
//
// Resamples a PPM picture the way the program does and prints how long the resample itself took:
// the first call (fresh buffers) and the best of REPEAT calls into a reused picture. The
// side-by-side script times the whole process as well.

#include "imaging/ops/resample.h"
#include "ppm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace parvello;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s IN.ppm OUT.ppm WIDTH HEIGHT [FILTER 0-6 [REPEAT]]\n",
                     argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const auto filter = resampleFilterFromIndex(argc > 5 ? std::atoi(argv[5]) : 5);
    const int repeat = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;
    if (width <= 0 || height <= 0 || !filter) {
        std::fprintf(stderr, "%s: bad size or filter\n", argv[0]);
        return 2;
    }
    const auto src = bench::readPpm(argv[1]);
    if (!src) {
        std::fprintf(stderr, "%s: cannot read %s as a binary PPM\n", argv[0], argv[1]);
        return 1;
    }

    auto start = std::chrono::steady_clock::now();
    Picture out = resample(*src, width, height, *filter);
    const double first = millisecondsSince(start);
    double best = first;
    for (int i = 1; i < repeat; ++i) {
        start = std::chrono::steady_clock::now();
        resample(*src, out, width, height, *filter);
        best = std::min(best, millisecondsSince(start));
    }
    std::printf("resample %dx%d -> %dx%d %s: first %.2f ms, best of %d %.2f ms\n", src->width(),
                src->height(), width, height, std::string(resampleFilterName(*filter)).c_str(),
                first, repeat, best);
    if (!bench::writePpm(argv[2], out)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
