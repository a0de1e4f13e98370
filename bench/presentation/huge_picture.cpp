// One huge picture added as a slide, for bench/presentation/huge_picture.sh. Each command runs
// once in its own process and prints "name value" lines: the wall time and the peak resident
// memory of the process (VmHWM), so that commands can be compared side by side.
//   make-png FILE SIDE    writes a SIDE x SIDE photo-like PNG, row by row
//   make-tiff FILE SIDE   the same picture as an LZW TIFF in strips
//   decode FILE           reading and decoding the whole picture, nothing more
//   decode-rows FILE      decoding it row by row as the add path does, dropping the rows
//   add FILE              adding it as a slide (800 x 800 at most) as the designer and the tool
//                         do: shrunk row by row as it is decoded
//   add-whole FILE        the same slide from the whole decoded picture, the way pictures that
//                         are not streamed are added

#include "imaging/codec.h"
#include "presentation/add_slide.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <vector>

namespace {

using namespace parvello;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "huge_picture: %s\n", message.c_str());
    std::exit(1);
}

long peakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void report(const char* name, Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%s_ms %.0f\n%s_peak_mb %.1f\n", name, ms, name, peakKb() / 1024.0);
}

// Smooth colours with fine grain, which compresses about as well as a large photo or scan.
void photoRow(std::vector<std::uint8_t>& row, int y, int side) {
    std::uint32_t grain = static_cast<std::uint32_t>(y) * 2654435761u;
    for (int x = 0; x < side; ++x) {
        grain = grain * 1664525u + 1013904223u;
        const int noise = static_cast<int>(grain >> 29);
        row[3 * x] = static_cast<std::uint8_t>(x * 255 / side + noise);
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / side + noise);
        row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) >> 4) + noise);
    }
}

void makePng(const char* path, int side) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        die(std::string("cannot write ") + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        die("libpng failed");
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(side) * 3);
    for (int y = 0; y < side; ++y) {
        photoRow(row, y, side);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void makeTiff(const char* path, int side) {
    TIFF* tiff = TIFFOpen(path, "w");
    if (!tiff)
        die(std::string("cannot write ") + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(side));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(side));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(side) * 3);
    for (int y = 0; y < side; ++y) {
        photoRow(row, y, side);
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
            die("libtiff failed");
    }
    TIFFClose(tiff);
}

// Takes rows and keeps none: what decoding costs on the add path before any shrinking.
class DroppedRows : public RowReceiver {
public:
    bool start(const PictureShape&) override { return true; }
    void row(const std::uint8_t* pixels) override { last = pixels[0]; }
    std::uint8_t last = 0;
};

AddSlideSettings slideSettings() {
    AddSlideSettings settings;
    settings.maxWidth = 800;
    settings.maxHeight = 800;
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 2 ? argv[1] : "";
    const auto start = Clock::now();
    if (command == "make-png" && argc > 3) {
        makePng(argv[2], std::atoi(argv[3]));
    } else if (command == "make-tiff" && argc > 3) {
        makeTiff(argv[2], std::atoi(argv[3]));
    } else if (command == "decode") {
        auto picture = readPictureFile(argv[2]);
        if (!picture)
            die(picture.error().message);
        report("decode", start);
    } else if (command == "decode-rows") {
        DroppedRows rows;
        DecodeOptions options;
        options.rows = &rows;
        auto picture = readPictureFileInPieces(argv[2], options);
        if (!picture)
            die(picture.error().message);
        report("decode_rows", start);
    } else if (command == "add") {
        Presentation presentation;
        const AddFilesReport added = AddSlidesFromFiles(presentation, {argv[2]}, slideSettings());
        if (added.added != 1)
            die(added.skipped.at(0).reason);
        report("add", start);
        std::printf("slide %dx%d\n", presentation.slide(0).width, presentation.slide(0).height);
    } else if (command == "add-whole") {
        auto picture = readPictureFile(argv[2]);
        if (!picture)
            die(picture.error().message);
        Presentation presentation;
        if (Status added = AddSlideFromView(presentation, std::move(*picture), slideSettings());
            !added)
            die(added.error().message);
        report("add_whole", start);
    } else {
        std::fprintf(
            stderr,
            "usage: %s make-png|make-tiff FILE SIDE | decode|decode-rows|add|add-whole FILE\n",
            argv[0]);
        return 2;
    }
    return 0;
}
