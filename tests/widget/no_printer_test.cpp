// Without a print service, printing says so instead of failing without a word.

#include "editor/print/dialog_printing.h"
#include "editor/print/printer_setup.h"
#include "output/printer/contact_sheet_printer.h"
#include "output/printer/picture_printer.h"
#include "settings/ini_file.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

namespace parvello {
namespace {

// With the print service pointed at a socket that does not exist, these tests expect a clear
// message from each way into printing. The two print functions must return it as an error Status,
// while the printer setup must show it in a message box. The main function below sets this up, and
// has to do so before any QPrinter is made.
Picture grey() {
    Picture picture(40, 30);
    picture.fill({128, 128, 128});
    return picture;
}

TEST(NoPrinter, PictureAndSheetsAreRefusedWithAMessage) {
    QPrinter printer(QPrinter::HighResolution);
    const Status picture = printPicture(printer, grey(), PrintLayout{}, 96);
    // An assertion, not an expectation, because the next line reads the error, which is there only
    // on failure.
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.error().message, "No printer is installed.");
    const Status sheets =
        printContactSheets(printer, {{"a", 40, 30}, {"b", 40, 30}}, {1, 1, SlideScaling::FitToCell},
                           {[](int) -> Result<Picture> { return grey(); }, {}});
    ASSERT_FALSE(sheets.ok());
    EXPECT_EQ(sheets.error().message, "No printer is installed.");
}

TEST(NoPrinter, PrinterSetupSaysThatThereIsNone) {
    test::TempDir dir;
    PrinterSetup setup(dir / PrinterSetupFileName);
    IniFile settings(dir / "parvello.ini");
    DialogPrinting printing(setup, settings);
    QString title;
    QString said;
    // Has to be queued before setUpPrinter, which does not return while its modal box is open; the
    // timer fires in the event loop of that box. If no message box is up by then, both strings
    // stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            said = box->text();
            // Closes the box, without which setUpPrinter would wait for a user for good.
            box->accept();
        }
    });
    printing.setUpPrinter(nullptr);
    EXPECT_EQ(title, "Printer Setup");
    EXPECT_TRUE(said.startsWith("No printer is installed.")) << said.toStdString();
}

} // namespace
} // namespace parvello

int main(int argc, char** argv) {
    // A print service that is not there, whatever runs on this machine.
    qputenv("CUPS_SERVER", "/nonexistent/parvello-no-cups.sock");
    // Keeps a platform chosen from outside and otherwise needs no display. Qt reads the variable
    // when QApplication is constructed, so it must be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
