// parvello_bench_commands [PICTURE] [REPEAT] [ZOOM] [COMMAND]
// parvello_bench_commands --make-fixture PNG
//
// The editor's picture commands on a big picture as the user meets them: each command's menu
// item is triggered in the editor window (Qt's offscreen platform, 789 x 564) and timed until the
// view has repainted the result, then undone (Undo timed the same way). Commands with a dialog
// are timed from the dialog's OK. Prints one line per command: name, best wall ms of REPEAT runs
// and the processor time (all threads) of that run, the same for Undo, and for commands that keep
// the picture's kind the same again when run REPEAT times in a row, as a user goes on editing
// (the memory of the undo step written to disk is then used again). Without PICTURE a 6000 x 4000
// photo-like screenshot-like picture is made. ZOOM is "fit" (default) or a percentage.

#include "editor/core/picture_document.h"
#include "editor/dialogs/convert_bw_dialog.h"
#include "editor/dialogs/effect_dialog.h"
#include "editor/dialogs/resize_dialog.h"
#include "editor/dialogs/rotate_dialog.h"
#include "editor/editor_actions.h"
#include "editor/editor_peripherals.h"
#include "editor/editor_window.h"
#include "editor/picture_view.h"
#include "editor/print/dialog_printing.h"
#include "editor/print/printer_setup.h"
#include "editor/qt_editor_dialogs.h"
#include "imaging/codec.h"
#include "screenshot.h"
#include "settings/ini_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

using namespace parvello;

namespace {

struct Clocks {
    double wall = 0; // ms
    double cpu = 0;  // ms, all threads of the process
    static Clocks now() {
        timespec w{}, c{};
        clock_gettime(CLOCK_MONOTONIC, &w);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);
        return {w.tv_sec * 1e3 + w.tv_nsec / 1e6, c.tv_sec * 1e3 + c.tv_nsec / 1e6};
    }
    Clocks operator-(const Clocks& o) const { return {wall - o.wall, cpu - o.cpu}; }
};

// Runs `answer` on the next modal dialog once it is up, as a user would fill it in.
void whenDialogShows(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start();
}

struct Command {
    const char* name;
    const char* action;
    // Fills the dialog in; empty for commands without one. It presses OK itself.
    std::function<void(QWidget*)> answer;
    // Whether the command can run on its own result again the same way.
    bool inRow = false;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--make-fixture")
        return writePictureFile(argv[2], bench::makeScreenshot(6000, 4000)) ? 0 : 1;
    const int repeat = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const std::string zoom = argc > 3 ? argv[3] : "fit";
    const std::string only = argc > 4 ? argv[4] : "";

    const auto folder = std::filesystem::temp_directory_path() / "parvello-bench-commands";
    std::filesystem::create_directories(folder);
    const bool given = argc > 1 && *argv[1];
    std::filesystem::path file = given ? std::filesystem::path(argv[1]) : folder / "shot6000.png";
    if (!given && !std::filesystem::exists(file)) {
        if (!writePictureFile(file, bench::makeScreenshot(6000, 4000))) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }

    IniFile settings(folder / "parvello.ini");
    QtEditorDialogs dialogs;
    PrinterSetup printerSetup(folder / PrinterSetupFileName);
    DialogPrinting printing(printerSetup, settings);
    DialogPeripherals peripherals(printing);
    EditorWindow window(EditorServices{settings, dialogs, peripherals});
    window.resize(789, 564);
    window.show();
    if (!window.loadPicture(QString::fromStdString(file.string()), false))
        return 1;
    PictureView* view = window.view();
    if (zoom == "fit")
        window.actions().zoomFit->trigger();
    else
        view->setZoom(std::atof(zoom.c_str()));
    view->viewport()->repaint();
    const Picture& picture = window.document().picture();
    std::printf("# %d x %d, view at %.1f %%, best of %d\n", picture.width(), picture.height(),
                view->zoom(), repeat);

    Clocks okPressed;
    const auto pressOk = [&okPressed](QWidget* dialog, const char* button) {
        okPressed = Clocks::now();
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };
    const Command commands[] = {
        {"negative", "Negative1", {}, true},
        {"gray", "Grayscale1", {}, true},
        {"vflip", "Verticalflip1", {}, true},
        {"hflip", "Horizontalflip1", {}, true},
        {"rot90", "rotAction", {}, true},
        {"rot270", "rotcAction", {}, true},
        {"clear", "Clear1", {}, true},
        {"rotate30", "Rotate1",
         [&](QWidget* d) {
             auto* rotate = static_cast<RotateDialog*>(d);
             rotate->Edit1->setText(QStringLiteral("30"));
             pressOk(d, "Button1");
         }},
        {"resample", "Resample1",
         [&](QWidget* d) {
             auto* resize = static_cast<ResizeDialog*>(d);
             resize->CheckBox1->setChecked(false);
             resize->Edit1->setText(QString::number(picture.width() / 2));
             resize->Edit2->setText(QString::number(picture.height() / 2));
             resize->ComboBox1->setCurrentText(QStringLiteral("Lanczos3"));
             pressOk(d, "Button1");
         }},
        {"colors256", "Reducecolors1",
         [&](QWidget* d) {
             auto* prompt = static_cast<QInputDialog*>(d);
             prompt->setTextValue(QStringLiteral("256"));
             okPressed = Clocks::now();
             prompt->accept();
         }},
        {"threshold", "ConverttoBW1",
         [&](QWidget* d) {
             auto* bw = static_cast<ConvertBWDialog*>(d);
             bw->threshold_->click();
             if (!bw->SpeedButton1->isChecked())
                 bw->SpeedButton1->click();
             pressOk(d, "Button1");
         }},
        {"ordered", "ConverttoBW1",
         [&](QWidget* d) {
             static_cast<ConvertBWDialog*>(d)->ordered->click();
             pressOk(d, "Button1");
         }},
        {"contrast", "ColorAdjust1",
         [&](QWidget* d) {
             auto* effects = static_cast<EffectDialog*>(d);
             effects->showPage(EffectPage::Contrast);
             effects->PageControl->currentWidget()->findChild<QSpinBox*>()->setValue(30);
             pressOk(d, "OK");
         },
         true},
    };

    QAction* undo = window.findChild<QAction*>(QStringLiteral("Undo1"));
    // A command with a dialog is timed from OK, since the time spent filling it in is the bench's.
    const auto runOnce = [&](const Command& command, QAction* action) {
        if (command.answer)
            whenDialogShows(command.answer);
        const Clocks start = Clocks::now();
        action->trigger();
        view->viewport()->repaint();
        return Clocks::now() - (command.answer ? okPressed : start);
    };
    const auto keepFaster = [](Clocks& best, const Clocks& took) {
        if (took.wall < best.wall)
            best = took;
    };
    std::printf("%-10s %10s %10s %10s %10s %10s %10s\n", "command", "wall_ms", "cpu_ms",
                "undo_wall", "undo_cpu", "row_wall", "row_cpu");
    for (const Command& command : commands) {
        if (!only.empty() && only != command.name)
            continue;
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(command.action));
        if (!action) {
            std::fprintf(stderr, "no action %s\n", command.action);
            return 1;
        }
        Clocks best{1e300, 0}, bestUndo{1e300, 0};
        for (int i = 0; i < repeat; ++i) {
            keepFaster(best, runOnce(command, action));
            const Clocks undoStart = Clocks::now();
            undo->trigger();
            view->viewport()->repaint();
            const Clocks undoTook = Clocks::now() - undoStart;
            if (undoTook.wall < bestUndo.wall)
                bestUndo = undoTook;
            app.processEvents();
        }
        Clocks bestRow{1e300, 0};
        if (command.inRow) {
            for (int i = 0; i < repeat; ++i)
                keepFaster(bestRow, runOnce(command, action));
            for (int i = 0; i < repeat; ++i)
                undo->trigger();
            app.processEvents();
        }
        std::printf("%-10s %10.1f %10.1f %10.1f %10.1f", command.name, best.wall, best.cpu,
                    bestUndo.wall, bestUndo.cpu);
        if (command.inRow)
            std::printf(" %10.1f %10.1f\n", bestRow.wall, bestRow.cpu);
        else
            std::printf(" %10s %10s\n", "-", "-");
        std::fflush(stdout);
    }
    return 0;
}
