// The program's entry: a picture file on the command line opens it in the editor; without one
// the program runs as the designer, once per user, waiting in the notification area.

#include "app/designer_capture_port.h"
#include "app/designer_slide_editor.h"
#include "app/editor_capture_port.h"
#include "app/start_request.h"
#include "app/ui/about_box.h"
#include "app/ui/program_files.h"
#include "app/ui/startup_notice.h"
#include "app/ui/termination_signals.h"
#include "capture/capture_system.h"
#include "designer/designer_window.h"
#include "designer/options_page.h"
#include "designer/qt_designer_dialogs.h"
#include "designer/tray_watch.h"
#include "editor/editor_actions.h"
#include "editor/editor_peripherals.h"
#include "editor/editor_window.h"
#include "editor/print/dialog_printing.h"
#include "editor/print/printer_setup.h"
#include "editor/qt_editor_dialogs.h"
#include "instance/single_instance.h"
#include "output/mail/mail_folder.h"
#include "platform/sane/scanner.h"
#include "presentation/working_copy.h"
#include "settings/designer_settings.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "ui/icons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

using namespace parvello;

std::filesystem::path settingsPath() {
    auto path = settingsFilePath();
    if (path)
        return *path;
    // Without a home folder the settings live for this session only.
    std::fprintf(stderr, "parvello: %s\n", path.error().message.c_str());
    return (QDir::tempPath() + QStringLiteral("/parvello.ini")).toStdString();
}

QString fileName(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Editor mode: no notification area, hot keys or single instance; closing the window ends the
// program.
int runEditor(const QString& path) {
    IniFile settings(settingsPath());
    PrinterSetup printerSetup(settings.path().parent_path() / PrinterSetupFileName);
    DialogPrinting printing(printerSetup, settings);
    QtEditorDialogs dialogs;
    DialogPeripherals peripherals(printing);
    const std::unique_ptr<Scanner> scanner = makeSaneScanner();
    EditorWindow editor(EditorServices{settings, dialogs, peripherals, scanner.get()});
    // The editor on its own captures from its menu; the system-wide keys stay the designer's.
    // The display system is asked only when the user first captures, so that a desktop whose
    // portals are slow to answer does not hold up opening a picture.
    EditorCapturePort capturePort(editor, dialogs, settings);
    std::unique_ptr<CaptureSystem> capture;
    QObject::connect(editor.actions().ScrollingCapture1, &QAction::triggered, &editor, [&] {
        if (!capture)
            capture = std::make_unique<CaptureSystem>(capturePort, openCapturePlatform(), nullptr,
                                                      CaptureSystem::HotKeys::Leave);
        capture->captureScrolling();
    });
    editor.setCaptureAvailable(true);
    editor.show();
    // Opened once the window is up, so a message about the file has a window to stand on.
    QTimer::singleShot(0, &editor, [&editor, path] { editor.openStartupFile(path); });
    return QApplication::exec();
}

// `presentation`, when not empty, opens as soon as the designer runs.
int runDesigner(QApplication& app, SingleInstance& instance,
                const std::filesystem::path& presentation) {
    QApplication::setQuitOnLastWindowClosed(false);
    IniFile settings(settingsPath());
    PrinterSetup printerSetup(settings.path().parent_path() / PrinterSetupFileName);
    DialogPrinting printing(printerSetup, settings);
    QtDesignerDialogs dialogs;
    const std::unique_ptr<Scanner> scanner = makeSaneScanner();
    // Asked again every few seconds: a panel may start after the program, or go away.
    TrayWatch trayWatch(&QSystemTrayIcon::isSystemTrayAvailable, std::chrono::seconds(2));
    const bool tray = trayWatch.isAvailable();
    QtEditorDialogs editorDialogs;
    DialogPeripherals peripherals(printing);
    EditorWindow editor(EditorServices{settings, editorDialogs, peripherals, scanner.get()});
    DesignerSlideEditor slideEditor(editor);

    DesignerWindow designer(DesignerServices{settings, dialogs, scanner.get(), playerProgramPath(),
                                             helpFilePath(), tray, &slideEditor, &printing,
                                             mailFolderPath(), workingCopyRoot()});
    // Made after the designer so that it goes first, giving the hot keys back while the
    // designer still exists.
    DesignerCapturePort capturePort(designer, dialogs);
    CaptureSystem capture(capturePort);
    QObject::connect(&designer, &DesignerWindow::captureRequested, &capture, &CaptureSystem::run);
    QObject::connect(&designer, &DesignerWindow::stepsRequested, &capture,
                     &CaptureSystem::toggleSteps);
    designer.setCaptureAvailable(true);
    designer.optionsPage()->setHotKeyStatus(capture.hotKeySummary());
    QObject::connect(&trayWatch, &TrayWatch::availabilityChanged, &designer,
                     &DesignerWindow::setTrayAvailable);
    QObject::connect(&instance, &SingleInstance::activationRequested, &designer,
                     &DesignerWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::addFromClipboardRequested, &designer,
                     &DesignerWindow::requestClipboardAdd);
    QObject::connect(&instance, &SingleInstance::openPresentationRequested, &designer,
                     &DesignerWindow::openPresentationFile);
    TerminationSignals termination;
    bool terminated = false;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&] {
        terminated = true;
        designer.endWithoutAsking();
        // Unlike quit(), exit() also ends the notice's loop before the program's has started.
        QCoreApplication::exit(0);
    });
    AboutBox about(&designer);
    QObject::connect(&designer, &DesignerWindow::aboutRequested, &about, &QDialog::exec);

    designer.start();
    // Asked before anything else can change the slides.
    designer.offerUnsavedWork();
    if (!presentation.empty())
        QTimer::singleShot(0, &designer,
                           [&] { designer.openPresentationFile(fileName(presentation)); });
    // The notice speaks of the notification area; without one the window itself is shown. Who
    // opened a presentation sees the window instead.
    if (tray && presentation.empty() && readShowStartupNotice(settings)) {
        StartupNotice notice(settings);
        notice.exec();
    }
    // A signal during the notice ended its loop; the program's loop must not start then.
    if (terminated)
        return 0;
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvello"));
    QApplication::setWindowIcon(parvello::programIcon());
    // The arguments as the system gave them: file names are bytes, not necessarily text.
    const parvello::StartRequest start =
        parvello::startRequestFor(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (start.mode == parvello::StartMode::Editor)
        return runEditor(fileName(start.file));

    parvello::SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        std::optional<std::string> request = std::string(parvello::ActivateRequest);
        if (start.mode == parvello::StartMode::DesignerWithPresentation)
            request = parvello::openPresentationRequest(start.file.native());
        const parvello::Status told =
            request ? instance.notifyPrimary(*request)
                    : parvello::Status(parvello::Error{"The file name is too long to hand over"});
        if (!told) {
            std::fprintf(stderr, "parvello: %s\n", told.error().message.c_str());
            // A presentation that did not reach the designer is a failure; a plain second start
            // ends quietly whatever happened.
            return start.mode == parvello::StartMode::DesignerWithPresentation ? 1 : 0;
        }
        return 0;
    }
    if (!instance.warning().isEmpty())
        std::fprintf(stderr, "parvello: %s\n", qPrintable(instance.warning()));
    return runDesigner(app, instance, start.file);
}
