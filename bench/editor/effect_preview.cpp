// parvello_effect_preview [REPEAT]
//
// The effect dialog's live preview on screenshot-like pictures of 1920 x 1080 and 6000 x 4000,
// page by page: the effect alone, called as the preview thread calls it (on the picture as the
// dialog shows it, shrunk to fit its views), beside the whole round trip the user waits for (the
// request to the preview thread, the effect, handing the result back and putting it on screen).
// Best of REPEAT runs each, wall milliseconds, on Qt's offscreen platform. The goal is 100 ms for
// the round trip at any picture size. The last column is the effect on the whole picture at full
// size, once: what a preview of it at 100 % would cost.

#include "editor/commands/effect_choice.h"
#include "editor/commands/effect_preview_scale.h"
#include "editor/dialogs/effect_dialog.h"
#include "editor/dialogs/spectrum_view.h"
#include "imaging/ops/effect_pages.h"
#include "screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace parvello;

namespace {

double bestMs(int repeat, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeat = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    EffectDialog dialog;
    dialog.show();
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{6000, 4000}}) {
        const Picture shot = bench::makeScreenshot(width, height);
        std::printf("%dx%d, best of %d, wall ms\n", width, height, repeat);
        std::printf("  %-14s %12s %12s %8s %12s\n", "page", "effect alone", "round trip", "ratio",
                    "full size");
        for (const std::uint16_t pages : {ColourAdjustPages, EffectsPages}) {
            dialog.prepare(shot, pages);
            const std::vector<EffectPage> shown = dialog.shownPages();
            for (const EffectPage page : shown) {
                // Each page is given something to do, through its first control as a user would.
                dialog.showPage(page);
                auto* widget = dialog.PageControl->currentWidget();
                if (auto* spin = widget->findChild<QSpinBox*>())
                    spin->setValue(std::min(spin->maximum(), 30));
                if (page == EffectPage::Fft)
                    dialog.spectrum->addRegion({dialog.shown().picture.width() / 2 + 10,
                                                dialog.shown().picture.height() / 2 + 5, 20, 10});
                if (!QTest::qWaitFor([&] { return !dialog.previewPending(); }, 20000))
                    return 1;
                const EffectChoice choice = dialog.choice();
                const PreviewPicture& fitted = dialog.shown();
                FftFilter fft;
                (void)fft.analyse(fitted.picture);
                Picture out;
                const double alone = bestMs(repeat, [&] {
                    (void)runPreviewEffect(choice, width, height, fitted, out, fft,
                                           page == EffectPage::Fft);
                });
                const EffectPage other = page == shown.front() ? shown.back() : shown.front();
                double trip = 1e300;
                for (int i = 0; i < repeat; ++i) {
                    dialog.showPage(other);
                    if (!QTest::qWaitFor([&] { return !dialog.previewPending(); }, 20000))
                        return 1;
                    // Timed to the moment the preview is on screen, not to a polling interval.
                    QEventLoop loop;
                    QObject::connect(&dialog, &EffectDialog::previewShown, &loop,
                                     &QEventLoop::quit);
                    QElapsedTimer timer;
                    timer.start();
                    dialog.showPage(page);
                    if (dialog.previewPending())
                        loop.exec();
                    trip = std::min(trip, static_cast<double>(timer.nsecsElapsed()) / 1e6);
                }
                // What a preview of the whole picture at full size costs: the effect alone, once.
                FftFilter fullFft;
                if (page == EffectPage::Fft)
                    (void)fullFft.analyse(shot);
                Picture fullOut;
                const double full = bestMs(1, [&] {
                    (void)runEffect(choice, shot, fullOut, fullFft, page == EffectPage::Fft);
                });
                std::printf("  %-14s %12.1f %12.1f %8.2f %12.1f\n",
                            dialog.PageControl->tabText(dialog.PageControl->currentIndex())
                                .toStdString()
                                .c_str(),
                            alone, trip, trip / alone, full);
            }
        }
    }
    return 0;
}
