// Without a print service, printing says so instead of failing without a word.

#include "output/printer/contact_sheet_printer.h"
#include "output/printer/picture_printer.h"

#include <QApplication>
#include <QPrinter>
#include <gtest/gtest.h>

namespace parvello {
namespace {

Picture grey() {
    Picture picture(40, 30);
    picture.fill({128, 128, 128});
    return picture;
}

TEST(NoPrinter, PictureAndSheetsAreRefusedWithAMessage) {
    QPrinter printer(QPrinter::HighResolution);
    const Status picture = printPicture(printer, grey(), PrintLayout{}, 96);
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.error().message, "No printer is installed.");
    const Status sheets =
        printContactSheets(printer, {{"a", 40, 30}, {"b", 40, 30}}, {1, 1, SlideScaling::FitToCell},
                           {[](int) -> Result<Picture> { return grey(); }, {}});
    ASSERT_FALSE(sheets.ok());
    EXPECT_EQ(sheets.error().message, "No printer is installed.");
}

} // namespace
} // namespace parvello

int main(int argc, char** argv) {
    // A print service that is not there, whatever runs on this machine.
    qputenv("CUPS_SERVER", "/nonexistent/parvello-no-cups.sock");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
