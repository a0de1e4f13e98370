// The costs behind adding and saving slides, for bench/presentation/slide_costs.sh, printed as
// "name value" lines:
//   photos DIR COUNT      writes COUNT photo-like 1920 x 1080 PNG files into DIR
//   decode REPS PNG...    libpng alone against the program's PNG decoder, best of REPS per file
//   quantise PNG...       reducing 800 x 450 slides of the files to 256 colours with several
//                         quantiser efforts: processor time, PSNR, flat pixels recoloured; with
//                         SAMPLES=DIR set, the first slide and its reductions go there as PNG
//   deflate PNG...        the compressed block of those slides: zlib level 6 against libdeflate
// Processor times are this thread's (the work runs on one thread), in milliseconds.

#include "imaging/codec.h"
#include "imaging/codecs/codecs.h"
#include "imaging/ops/colour_reduction.h"
#include "imaging/ops/resample.h"
#include "screenshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <libdeflate.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using namespace parvello;
namespace fs = std::filesystem;

// A pair of readings in milliseconds, used for a single run, for the best of several runs and for
// sums over files.
struct Times {
    double cpu = 0;
    double wall = 0;
};

// Counts only the calling thread's processor time, so work done on other threads would not appear.
// Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2500.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The steady clock never jumps back when the system time is set. Its starting point means nothing,
// so only differences between two readings are of use.
double wallMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the work once and returns how far both clocks moved. What the work creates and drops inside
// the call is part of the time; what it captures from outside is not.
template <typename Work> Times timed(Work&& work) {
    const double cpu = threadCpuMs(), wall = wallMs();
    work();
    return {threadCpuMs() - cpu, wallMs() - wall};
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_slide_costs: %s\n", message.c_str());
    std::exit(1);
}

// The bytes are moved out of the result, so a large file is not copied on return.
Bytes readOrDie(const fs::path& file) {
    auto bytes = readFileBytes(file);
    if (!bytes)
        die(bytes.error().message);
    return std::move(*bytes);
}

// Smooth colours with fine grain, like a photo: what a filter cannot predict well.
Picture photo(int width, int height, unsigned seed) {
    Picture picture(width, height);
    // The seed sets both the grain and the phase of the waves, so one seed repeats its picture and
    // another gives different colours and different noise.
    std::mt19937 random(seed);
    std::normal_distribution<double> grain(0.0, 4.0);
    const double phase = seed * 0.7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Both run from 0 to just under 1, so the waves span the picture at any size. The
            // first channel stays between 38 and 218 before the grain, which with a deviation of 4
            // hardly ever reaches the clamp at 0 or 255.
            const double u = x / double(width), v = y / double(height);
            const double base[3] = {128 + 90 * std::sin(3 * u + phase) * std::cos(2 * v),
                                    128 + 80 * std::sin(5 * v + u * 2 + phase),
                                    128 + 70 * std::cos(4 * u * v + phase)};
            std::uint8_t* p = picture.row(y) + 3 * x;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(base[c] + grain(random), 0.0, 255.0));
        }
    return picture;
}

int photos(const fs::path& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo-%03d.png", i + 1);
        // The seed is the number in the file name, so photo-003.png comes from seed 3 however many
        // files are asked for.
        if (Status written = writePictureFile(dir / name, photo(1920, 1080, i + 1)); !written)
            die(written.error().message);
    }
    return 0;
}

// Keeps the best run of each file for both decoders, adds these up over the files and prints the
// mean per file. Each file is read before the timing, so both decoders work from the same bytes in
// memory.
int decode(int reps, const std::vector<fs::path>& files) {
    Times libpng, ours;
    for (const fs::path& file : files) {
        const Bytes data = readOrDie(file);
        // Starts far above any real time, so that the first run replaces it.
        Times bestLibpng{1e9, 1e9}, bestOurs{1e9, 1e9};
        for (int r = 0; r < reps; ++r) {
            // Interleaved, so that both see the same machine.
            const Times a = timed([&] {
                if (!codecs::decodePngWithLibpng(data, {}))
                    die("libpng cannot read " + file.string());
            });
            const Times b = timed([&] {
                if (!codecs::pngCodec.decode(data, {}))
                    die("cannot read " + file.string());
            });
            // The smallest processor and wall times are kept separately and may come from
            // different runs: 10 and 12 ms, then 9 and 14 ms, leave 9 and 12.
            bestLibpng = {std::min(bestLibpng.cpu, a.cpu), std::min(bestLibpng.wall, a.wall)};
            bestOurs = {std::min(bestOurs.cpu, b.cpu), std::min(bestOurs.wall, b.wall)};
        }
        libpng.cpu += bestLibpng.cpu;
        libpng.wall += bestLibpng.wall;
        ours.cpu += bestOurs.cpu;
        ours.wall += bestOurs.wall;
    }
    // Not zero, as main calls this only with at least one file.
    const double n = static_cast<double>(files.size());
    std::printf("libpng_cpu_ms %.2f\nlibpng_wall_ms %.2f\nours_cpu_ms %.2f\nours_wall_ms %.2f\n",
                libpng.cpu / n, libpng.wall / n, ours.cpu / n, ours.wall / n);
    return 0;
}

// 800 x 450 slides of the files, as adding them makes them.
std::vector<Picture> slidesOf(const std::vector<fs::path>& files) {
    std::vector<Picture> slides;
    for (const fs::path& file : files) {
        auto picture = readPictureFile(file);
        if (!picture)
            die(picture.error().message);
        // Every picture is brought to 800 x 450 whatever its own shape, so the costs per slide
        // compare across files.
        slides.push_back(resample(*picture, 800, 450, ResampleFilter::Lanczos3, 1));
    }
    return slides;
}

// Peak signal to noise ratio in decibels over all colour bytes; higher means closer. Both pictures
// must have the same size, as the bytes are compared by index. If every byte is off by 1, the mean
// square is 1 and the result is 48.13.
double psnr(const Picture& a, const Picture& b) {
    double sum = 0;
    const auto x = a.bytes(), y = b.bytes();
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = double(x[i]) - double(y[i]);
        sum += d * d;
    }
    const double mse = sum / double(x.size());
    // Equal pictures would divide by zero, so they count as 99 dB, which keeps the mean over the
    // slides finite.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Pixels whose eight neighbours all share their colour, and how many of them changed colour.
std::pair<long, long> flatRecoloured(const Picture& original, const Picture& reduced) {
    long flat = 0, changed = 0;
    // Compares the three bytes of two pixels, both in the original: flatness is judged before the
    // reduction, so it is the same set of pixels for every effort.
    const auto same = [&](int x0, int y0, int x1, int y1) {
        return std::equal(original.row(y0) + 3 * x0, original.row(y0) + 3 * x0 + 3,
                          original.row(y1) + 3 * x1);
    };
    // The outermost rows and columns are left out, as they lack some of the eight neighbours.
    for (int y = 1; y + 1 < original.height(); ++y)
        for (int x = 1; x + 1 < original.width(); ++x) {
            bool isFlat = true;
            // Both loops stop at the first neighbour that differs. The centre is compared with
            // itself too, which changes nothing.
            for (int dy = -1; dy <= 1 && isFlat; ++dy)
                for (int dx = -1; dx <= 1 && isFlat; ++dx)
                    isFlat = same(x, y, x + dx, y + dy);
            if (!isFlat)
                continue;
            ++flat;
            // Adds 1 when any of the three bytes differs, however small the difference.
            changed += !std::equal(original.row(y) + 3 * x, original.row(y) + 3 * x + 3,
                                   reduced.row(y) + 3 * x);
        }
    return {flat, changed};
}

// Runs every effort over the same slides and prints one line for each. `sampleFolder` may be null,
// and then no pictures are written.
int quantise(const std::vector<fs::path>& files, const char* sampleFolder) {
    const std::vector<Picture> slides = slidesOf(files);
    // The results of the sample writes are dropped, so a failed one does not stop the measurement.
    // front() needs at least one slide, which main ensures by asking for a file.
    if (sampleFolder)
        (void)writePictureFile(fs::path(sampleFolder) / "slide.png", slides.front());
    // libimagequant alone at three speeds (7 was the choice before the program's own mapping),
    // then its palette from a quarter of the pixels, with the flat colours and the program's
    // mapping one at a time and together, at three dithering levels (the last is the choice).
    struct Named {
        // Serves as the label in the printed line and as the file name of the sample.
        const char* name;
        QuantiserEffort effort;
    };
    const Named efforts[] = {
        {"liq-speed6", {6, 1.0f}},
        {"liq-speed7", {7, 1.0f}},
        {"liq-speed8", {8, 1.0f}},
        {"liq-speed7-dither0.5", {7, 0.5f}},
        {"liq-speed7-quarter", {7, 1.0f, true}},
        {"liq-speed7-quarter-flat", {7, 1.0f, true, 32}},
        {"own-speed7-quarter", {7, 1.0f, true, 0, true}},
        {"own-speed7-flat", {7, 1.0f, false, 32, true}},
        {"own-speed8-quarter-flat", {8, 1.0f, true, 32, true}},
        {"own-speed7-quarter-flat", {7, 1.0f, true, 32, true}},
        {"own-speed7-quarter-flat-dither0.5", {7, 0.5f, true, 32, true}},
        {"own-speed7-quarter-flat-dither0.75", DitheredEffort},
    };
    for (const auto& [name, effort] : efforts) {
        double cpu = 0, decibels = 0;
        long flat = 0, changed = 0;
        int index = 0;
        for (const Picture& slide : slides) {
            // Each effort starts from a fresh copy, as reduceColours overwrites its picture and
            // the original is still needed for the comparison. The copy is outside the timing.
            Picture reduced = slide;
            cpu += timed([&] {
                       if (!reduceColours(reduced, 256, effort))
                           die("cannot reduce");
                   }).cpu;
            decibels += psnr(slide, reduced);
            // Pixels are pooled over the slides while decibels are averaged per slide: 10 of 1000
            // changed in one slide and 0 of 3000 in another print 0.250 percent, not 0.500.
            const auto [f, c] = flatRecoloured(slide, reduced);
            flat += f;
            changed += c;
            // The index moves only when samples are wanted, and only the first slide is written.
            if (sampleFolder && index++ == 0) {
                (void)writePictureFile(fs::path(sampleFolder) / (std::string(name) + ".png"),
                                       reduced);
            }
        }
        const double n = static_cast<double>(slides.size());
        std::printf("quantise %s cpu_ms %.2f psnr_db %.2f flat_recoloured_pct %.3f\n", name,
                    cpu / n, decibels / n, flat ? 100.0 * double(changed) / double(flat) : 0.0);
    }
    return 0;
}

// Compresses the same 256-colour BMP bytes with both libraries. The zlib loop has to come first,
// as its total size is what the libdeflate ratios are divided by.
int deflate(const std::vector<fs::path>& files) {
    std::vector<Bytes> bmps;
    for (Picture slide : slidesOf(files)) {
        if (!reduceColours(slide, 256, DitheredEffort))
            die("cannot reduce");
        auto bmp = encodePicture(slide, ImageFormat::Bmp);
        if (!bmp)
            die(bmp.error().message);
        bmps.push_back(std::move(*bmp));
    }
    double zlibCpu = 0, zlibBytes = 0;
    Bytes out;
    for (const Bytes& bmp : bmps) {
        // compress2 takes the room in `out` through `size` and puts the compressed length there,
        // so it is set anew for each bitmap.
        uLongf size = compressBound(static_cast<uLong>(bmp.size()));
        // Sized before the timing, so growing the buffer is not charged to the compressor.
        out.resize(size);
        zlibCpu += timed([&] { compress2(out.data(), &size, bmp.data(), bmp.size(), 6); }).cpu;
        zlibBytes += static_cast<double>(size);
    }
    const double n = static_cast<double>(bmps.size());
    std::printf("deflate zlib=6 cpu_ms %.2f size_ratio 1.000\n", zlibCpu / n);
    for (const int level : {1, 3, 4, 5, 6, 7, 9}) {
        // One compressor per level serves all bitmaps and is freed after them; setting it up is
        // not timed.
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
        double cpu = 0, bytes = 0;
        for (const Bytes& bmp : bmps) {
            // With room for the worst case the compressor cannot run out of space, which it would
            // report as a size of 0.
            out.resize(libdeflate_zlib_compress_bound(compressor, bmp.size()));
            std::size_t size = 0;
            cpu += timed([&] {
                       size = libdeflate_zlib_compress(compressor, bmp.data(), bmp.size(),
                                                       out.data(), out.size());
                   }).cpu;
            bytes += static_cast<double>(size);
        }
        libdeflate_free_compressor(compressor);
        // The ratio compares totals over all bitmaps: 950 bytes against zlib's 1000 print 0.950,
        // so below 1 means smaller than zlib level 6.
        std::printf("deflate libdeflate=%d cpu_ms %.2f size_ratio %.3f\n", level, cpu / n,
                    bytes / zlibBytes);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::vector<fs::path> files;
    // decode has REPS in front of its files, so its list starts one argument later.
    const int firstFile = command == "decode" ? 3 : 2;
    for (int i = firstFile; i < argc; ++i)
        files.emplace_back(argv[i]);
    if (command == "photos" && argc == 4)
        return photos(argv[2], std::atoi(argv[3]));
    // At least one run is made; with none, the starting values in decode would be printed as
    // times.
    if (command == "decode" && argc > 3)
        return decode(std::max(1, std::atoi(argv[2])), files);
    // getenv gives null when SAMPLES is not set, which turns the samples off.
    if (command == "quantise" && argc > 2)
        return quantise(files, std::getenv("SAMPLES"));
    if (command == "deflate" && argc > 2)
        return deflate(files);
    std::fprintf(stderr, "usage: bench_slide_costs photos DIR COUNT | decode REPS PNG... | "
                         "quantise PNG... | deflate PNG...\n");
    return 2;
}
