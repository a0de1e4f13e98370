// The program's entry: a picture file on the command line opens it in the editor; without one
// the program runs as the designer, once per user, waiting in the notification area.

#include "app/designer_capture_port.h"
#include "app/instance/single_instance.h"
#include "app/ui/about_box.h"
#include "app/ui/picture_window.h"
#include "app/ui/program_files.h"
#include "app/ui/startup_notice.h"
#include "app/ui/termination_signals.h"
#include "capture/capture_system.h"
#include "editor/print/dialog_printing.h"
#include "editor/print/printer_setup.h"
#include "output/mail/mail_folder.h"
#include "platform/sane/scanner.h"
#include "presentation/designer/designer_window.h"
#include "presentation/designer/options_page.h"
#include "presentation/designer/qt_designer_dialogs.h"
#include "settings/designer_settings.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "ui/icons.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <cstdio>

namespace {

using namespace parvello;

int runEditor(const QString& path) {
    PictureWindow window;
    window.show();
    QString message;
    if (!window.open(path, message))
        QMessageBox::critical(&window, QStringLiteral("Parvello"), message);
    return QApplication::exec();
}

std::filesystem::path settingsPath() {
    auto path = settingsFilePath();
    if (path)
        return *path;
    // Without a home folder the settings live for this session only.
    std::fprintf(stderr, "parvello: %s\n", path.error().message.c_str());
    return (QDir::tempPath() + QStringLiteral("/parvello.ini")).toStdString();
}

int runDesigner(QApplication& app, SingleInstance& instance) {
    QApplication::setQuitOnLastWindowClosed(false);
    IniFile settings(settingsPath());
    PrinterSetup printerSetup(settings.path().parent_path() / PrinterSetupFileName);
    DialogPrinting printing(printerSetup, settings);
    QtDesignerDialogs dialogs;
    const std::unique_ptr<Scanner> scanner = makeSaneScanner();
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();

    DesignerWindow designer(DesignerServices{settings, dialogs, scanner.get(), playerProgramPath(),
                                             helpFilePath(), tray, &printing, mailFolderPath()});
    // Made after the designer so that it goes first, giving the hot keys back while the
    // designer still exists.
    DesignerCapturePort capturePort(designer, dialogs);
    CaptureSystem capture(capturePort);
    QObject::connect(&designer, &DesignerWindow::captureRequested, &capture, &CaptureSystem::run);
    designer.setCaptureAvailable(true);
    designer.optionsPage()->setHotKeyStatus(capture.hotKeySummary());
    QObject::connect(&instance, &SingleInstance::activationRequested, &designer,
                     &DesignerWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::addFromClipboardRequested, &designer,
                     &DesignerWindow::requestClipboardAdd);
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
    // The notice speaks of the notification area; without one the window itself is shown.
    if (tray && readShowStartupNotice(settings)) {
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
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        return runEditor(arguments.at(1));

    parvello::SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        const parvello::Status told = instance.notifyPrimary();
        if (!told)
            std::fprintf(stderr, "parvello: %s\n", told.error().message.c_str());
        return 0;
    }
    if (!instance.warning().isEmpty())
        std::fprintf(stderr, "parvello: %s\n", qPrintable(instance.warning()));
    return runDesigner(app, instance);
}
