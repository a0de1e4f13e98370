// The editor's speed and memory: opening a 1920 x 1080 PNG to its first paint against decoding it
// alone, one repaint of a 6000 x 4000 picture at 25, 100 and 400 %, and with `--memory` the
// resident memory while ten undo steps of a 6000 x 4000 picture are kept.

#include "editor/core/picture_document.h"
#include "editor/core/picture_files.h"
#include "editor/editor_peripherals.h"
#include "editor/editor_window.h"
#include "editor/print/dialog_printing.h"
#include "editor/print/printer_setup.h"
#include "editor/picture_view.h"
#include "editor/qt_editor_dialogs.h"
#include "imaging/codec.h"
#include "screenshot.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace parvello {
namespace {

// The folder is made on the first call and the path kept in a static. Its name is fixed, so files
// written here are found again by later runs.
std::filesystem::path fixtureFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "parvello-bench-editor";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Writes the PNG only when it is absent. After a change to the drawn screenshot, delete the old
// file, or the benchmarks go on reading it.
std::filesystem::path screenshotPng() {
    const auto path = fixtureFolder() / "shot1080.png";
    if (!std::filesystem::exists(path))
        (void)writePictureFile(path, bench::makeScreenshot(1920, 1080));
    return path;
}

// A large picture with detail everywhere, so no repaint gets off lightly.
Picture largePicture() {
    Picture picture(6000, 4000);
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            // Three bytes a pixel, each cast keeping the low eight bits: at x = 300, y = 5 the
            // first is 300 ^ 5 = 297, stored as 41, the second 905 >> 2 = 226 and the third 25 +
            // 37 = 62.
            row[x * 3] = static_cast<std::uint8_t>(x ^ y);
            row[x * 3 + 1] = static_cast<std::uint8_t>((x * 3 + y) >> 2);
            row[x * 3 + 2] = static_cast<std::uint8_t>(y * 5 + (x >> 3));
        }
    }
    return picture;
}

void BM_DecodePng1080(benchmark::State& state) {
    // Fetched before the loop, so that writing a missing PNG is not timed.
    const auto path = screenshotPng();
    for (auto _ : state)
        benchmark::DoNotOptimize(readEditorPicture(path));
}
BENCHMARK(BM_DecodePng1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window is built and shown once, outside the timed loop, so a pass covers loading the file
// and painting it, not starting the editor. Rendering into an image paints at once, without
// waiting for the event loop.
void BM_OpenToFirstPaint1080(benchmark::State& state) {
    const auto path = screenshotPng();
    IniFile settings(fixtureFolder() / "parvello.ini");
    QtEditorDialogs dialogs;
    PrinterSetup printerSetup(fixtureFolder() / PrinterSetupFileName);
    DialogPrinting printing(printerSetup, settings);
    DialogPeripherals peripherals(printing);
    EditorWindow window(EditorServices{settings, dialogs, peripherals});
    window.resize(789, 564);
    window.show();
    QImage target(window.view()->viewport()->size(), QImage::Format_RGB32);
    const QString file = QString::fromStdString(path.string());
    for (auto _ : state) {
        window.loadPicture(file, false);
        window.view()->viewport()->render(&target);
    }
}
BENCHMARK(BM_OpenToFirstPaint1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Repaint6000x4000(benchmark::State& state) {
    // Static, so the 72 million bytes are filled once for all three zooms. The view is given a
    // pointer, and the picture outlives it.
    static const Picture picture = largePicture();
    PictureView view;
    view.resize(789, 470);
    view.show();
    view.setPicture(&picture);
    view.setZoom(static_cast<double>(state.range(0)));
    // Done after the size and zoom are set, as the scroll bars' ranges depend on both. Even at 25
    // % the picture is 1500 x 1000, larger than the view.
    view.setScrollPosition(
        {view.horizontalScrollBar()->maximum() / 2, view.verticalScrollBar()->maximum() / 2});
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&target); // the first paint at a small zoom makes the scaled copies
    int step = 0;
    for (auto _ : state) {
        // Scrolling a little each time, so every repaint draws new pixels.
        view.setScrollPosition(view.scrollPosition() + QPoint((step++ % 2) ? -7 : 7, 3));
        view.viewport()->render(&target);
    }
}
BENCHMARK(BM_Repaint6000x4000)
    ->Arg(25)
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Finds the line starting with "VmRSS:" and parses what follows; stol skips the blanks and stops
// at the unit, so "VmRSS:  51200 kB" gives 51200. Without such a line the result is -1.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Takes three readings in one process and reports the later two as growth over the first, so the
// first must come before the document is made.
int reportMemory() {
    const long start = residentKilobytes();
    PictureDocument document;
    document.load(largePicture());
    const long loaded = residentKilobytes();
    Picture stamp(500, 500);
    stamp.fill({255, 0, 0});
    // Each stamp lands 500 right of and 300 below the last, so none overlap. The tenth starts at
    // 4500, 2700 and ends at 5000, 3200, still inside the picture.
    for (int step = 0; step < 10; ++step)
        if (!document.pasteAt(stamp, step * 500, step * 300))
            return 1;
    // The view at 25 % keeps halved copies for painting.
    PictureView view;
    view.resize(789, 470);
    view.show();
    view.setPicture(&document.picture());
    view.setZoom(25);
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    // Must come before the last reading, since the halved copies are made by painting.
    view.viewport()->render(&target);
    const long edited = residentKilobytes();
    // One picture's pixels in kilobytes, 70312.5, the unit of the readings it divides.
    const double picture = 6000.0 * 4000 * 3 / 1024;
    std::printf("resident memory, 6000 x 4000 picture (%.0f MB each):\n", picture / 1024);
    std::printf("  at start        %7.1f MB\n", start / 1024.0);
    std::printf("  picture loaded  %7.1f MB (+%.2f pictures)\n", loaded / 1024.0,
                (loaded - start) / picture);
    std::printf("  ten undo steps, shown at 25 %%  %7.1f MB (+%.2f pictures over the start)\n",
                edited / 1024.0, (edited - start) / picture);
    return 0;
}

} // namespace
} // namespace parvello

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform when constructed. A value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication exists, because the memory report creates a widget, and before
    // the benchmark library reads the arguments.
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return parvello::reportMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
