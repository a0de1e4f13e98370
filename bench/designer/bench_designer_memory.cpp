// Adds screenshots to the real designer window through its file-adding path, fifty at a time as
// a user would, and reports after each batch the program's resident memory, its peak and the
// length of the picture stores' file. Then deletes half of the slides and adds as many again,
// to show the store using the freed space. The first batch is the reference the later ones are
// compared with: memory must stay flat in the number of slides.
//
//     parvello_bench_designer_memory [SLIDES] [WORK-FOLDER]    # default 1000, a new temp folder

#include "designer/designer_dialogs.h"
#include "designer/designer_window.h"
#include "designer/slide_list_model.h"
#include "imaging/codec.h"
#include "presentation/picture_store.h"
#include "screenshot.h"
#include "settings/ini_file.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace parvello;
namespace fs = std::filesystem;

constexpr int Batch = 50;
// Distinct screenshots, so that no decoder or cache sees the same file twice in a row.
constexpr int Variants = 4;

// A field of /proc/self/status in kilobytes.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// Answers nothing and prints what the designer would have shown, so a failure is seen and no
// modal box waits for a user who is not there.
class PrintingDialogs : public DesignerDialogs {
public:
    QStringList picturesToAdd(QWidget*) override { return {}; }
    QString presentationToOpen(QWidget*, const QString&) override { return {}; }
    QString presentationToSave(QWidget*, const QString&) override { return {}; }
    UnsavedChoice askUnsaved(QWidget*) override { return UnsavedChoice::Discard; }
    RecoverChoice askRecover(QWidget*, int, const QDateTime&) override {
        return RecoverChoice::Later;
    }
    bool askQuit(QWidget*) override { return false; }
    std::optional<QColor> chooseColour(QWidget*, const QColor&) override { return {}; }
    void information(QWidget*, const QString& text) override { report(text); }
    void error(QWidget*, const QString& text) override { report(text); }

    int failures = 0;

private:
    void report(const QString& text) {
        ++failures;
        std::fprintf(stderr, "designer: %s\n", qPrintable(text));
    }
};

struct Row {
    int slides;
    long rssKb;
    double seconds;
};

void printRow(const char* step, int slides, long rssKb, long reference, std::uint64_t stored,
              double seconds) {
    std::printf("%-8s %6d %9.1f %8.1f %7.2f %11.1f %8.1f\n", step, slides, rssKb / 1024.0,
                statusKb("VmHWM:") / 1024.0,
                reference > 0 ? double(rssKb) / double(reference) : 1.0,
                double(stored) / (1024.0 * 1024.0), seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::max(Batch, std::atoi(argv[1])) : 1000;
    const fs::path work =
        argc > 2 ? fs::path(argv[2])
                 : fs::temp_directory_path() / ("parvello-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);

    QStringList variants;
    for (int v = 0; v < Variants; ++v) {
        Picture shot = bench::makeScreenshot(1920, 1080);
        // A band of its own colour tells the variants apart.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 1920; ++x)
                shot.setPixel(x, 1040 + y, {std::uint8_t(60 * v), 90, std::uint8_t(200 - 40 * v)});
        const fs::path file = work / ("shot" + std::to_string(v) + ".png");
        if (const Status written = writePictureFile(file, shot); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.c_str());
            return 1;
        }
        variants.append(QString::fromStdString(file.string()));
    }

    IniFile settings(work / "parvello.ini");
    PrintingDialogs dialogs;
    DesignerWindow designer(DesignerServices{settings,
                                             dialogs,
                                             nullptr,
                                             work / "parvello-play",
                                             QString(),
                                             false,
                                             nullptr,
                                             nullptr,
                                             work / "mail",
                                             {}});
    designer.show();
    QApplication::processEvents();

    std::printf("Picture store folder: %s\n", pictureStoreFolder().c_str());
    std::printf("%-8s %6s %9s %8s %7s %11s %8s\n", "step", "slides", "RSS MB", "peak MB", "ratio",
                "stored MB", "batch s");
    const long start = statusKb("VmRSS:");
    printRow("start", 0, start, 0, 0, 0.0);

    long reference = 0;
    const auto addBatch = [&](const char* step) {
        QStringList files;
        for (int i = 0; i < Batch; ++i)
            files.append(variants.at(i % Variants));
        const auto begun = std::chrono::steady_clock::now();
        designer.addFiles(files);
        QApplication::processEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        const long rss = statusKb("VmRSS:");
        if (reference == 0)
            reference = rss;
        printRow(step, designer.model().count(), rss, reference,
                 designer.model().presentation().storedBytes(), seconds);
    };
    while (designer.model().count() < total)
        addBatch("add");

    // Every other slide goes; as many come back and should fill the gaps.
    const std::uint64_t fullStore = designer.model().presentation().storedBytes();
    for (int row = designer.model().count() - 1; row >= 0; row -= 2)
        designer.model().remove(row);
    printRow("delete", designer.model().count(), statusKb("VmRSS:"), reference,
             designer.model().presentation().storedBytes(), 0.0);
    while (designer.model().count() < total)
        addBatch("re-add");
    const std::uint64_t refilled = designer.model().presentation().storedBytes();

    std::printf("\nstore after re-adding / store before deleting: %.3f\n",
                double(refilled) / double(fullStore));
    std::printf("raw pixels per slide (800 x 450 + 209 x 118, 24-bit): %.2f MB\n",
                (800.0 * 450 * 3 + 209.0 * 118 * 3) / (1024.0 * 1024.0));
    designer.model().setModified(false);
    fs::remove_all(work);
    return dialogs.failures == 0 ? 0 : 1;
}
