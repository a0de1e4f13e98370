// parvello_resample IN.ppm OUT.ppm WIDTH HEIGHT [FILTER [REPEAT]]
//
// Resamples a PPM picture the way the program does and prints how long the resample itself took,
// as wall time and as processor time of all threads: the first call (fresh buffers) and the best
// of REPEAT calls into a reused picture. The side-by-side script times the whole process as well.

#include "imaging/ops/resample.h"
#include "ppm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace parvello;

namespace {

struct Clock {
    double wall;
    double cpu;
};

Clock now() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return {std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count(),
            static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6};
}

Clock since(const Clock& start) {
    const Clock end = now();
    return {end.wall - start.wall, end.cpu - start.cpu};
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

    Clock start = now();
    Picture out = resample(*src, width, height, *filter);
    const Clock first = since(start);
    Clock best = first;
    for (int i = 1; i < repeat; ++i) {
        start = now();
        resample(*src, out, width, height, *filter);
        const Clock took = since(start);
        best = {std::min(best.wall, took.wall), std::min(best.cpu, took.cpu)};
    }
    std::printf("resample %dx%d -> %dx%d %s: first %.2f ms (cpu %.2f ms), best of %d %.2f ms "
                "(cpu %.2f ms)\n",
                src->width(), src->height(), width, height,
                std::string(resampleFilterName(*filter)).c_str(), first.wall, first.cpu, repeat,
                best.wall, best.cpu);
    if (!bench::writePpm(argv[2], out)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
