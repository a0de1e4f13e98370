// Printing through a real print service: a private cupsd whose queue turns jobs into PDF files
// with cups-pdf, read back with poppler's tools.

#include "editor/print/dialog_printing.h"
#include "editor/print/printer_setup.h"
#include "output/printer/contact_sheet_printer.h"
#include "output/printer/picture_printer.h"
#include "output/printing/contact_sheet_layout.h"
#include "settings/ini_file.h"
#include "support/pdf_check.h"
#include "support/private_cups.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

// Used both to render the PDF pages and to convert printer coordinates, so the two stay in step.
constexpr int RenderDpi = 100;

// Dark pixels in a part of a rendered page: where text was printed.
int inkIn(const Picture& page, const QRect& area) {
    int ink = 0;
    // QRect's bottom() and right() are inclusive, hence the <=. The area is clamped to the page,
    // and one that lies wholly outside it counts no ink.
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), page.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), page.width() - 1); ++x) {
            const Rgb c = page.pixel(x, y);
            // Ink is darker than middle grey: (127, 127, 127) sums to 381 and counts, (128, 128,
            // 128) sums to 384 and does not.
            ink += c.r + c.g + c.b < 384 ? 1 : 0;
        }
    return ink;
}

// Slide i is printed in colour i, which tells the slides apart on the page. The five entries limit
// printSheets() to five slides.
const Rgb Colours[] = {{200, 30, 30}, {30, 160, 30}, {30, 30, 200}, {200, 200, 0}, {0, 180, 180}};

class CupsPrintingTest : public ::testing::Test {
protected:
    // One print service is shared by the whole suite, so PDF files from earlier tests may still be
    // there. The printing tests therefore count the files before they print and wait for one more.
    static void SetUpTestSuite() { cups = new PrivateCups; }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override {
        // Skipping in SetUp() also keeps the test body from running, so no test reaches a queue
        // that does not exist.
        if (!cups->failure().empty())
            GTEST_SKIP() << "no private print service: " << cups->failure();
        printer.setPrinterName(QString::fromStdString(cups->queue()));
        printer.setDocName(QString::fromStdString(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    // Where a device rectangle of the printer lands in a rendering of the whole page.
    QRect rendered(const Rect& rect) const {
        // The printer's coordinates start at the corner of the printable area, the rendering's at
        // the corner of the paper. With a printable area starting 0.25 inch in and a resolution of
        // 1200, a Left of 600 becomes 25 + 600 * 100 / 1200 = 75 pixels.
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Inch);
        const double scale = double(RenderDpi) / printer.resolution();
        return {int(paint.left() * RenderDpi + rect.Left * scale),
                int(paint.top() * RenderDpi + rect.Top * scale), int(rect.width() * scale),
                int(rect.height() * scale)};
    }

    // Prints `count` slides, 300, 350, 400 and so on wide and 200 high, and returns the new PDF,
    // or an empty path when none came within a minute. The tests repeat the same sizes to work out
    // where a slide should be.
    std::filesystem::path printSheets(int count, ContactSheetOptions options) {
        std::vector<ContactSheetSlide> slides;
        for (int i = 0; i < count; ++i)
            slides.push_back({"label " + std::to_string(i + 1), 300 + 50 * i, 200});
        // A zero timeout asks only for what is there already.
        const std::size_t before = cups->waitForPdfs(0, std::chrono::seconds(0)).size();
        const Status printed = printContactSheets(
            printer, slides, options,
            {[&](int i) -> Result<Picture> {
                 // The picture is made on request, in exactly the size its slide announced, so the
                 // layout and the picture agree.
                 return solidPicture(slides[i].width, slides[i].height, Colours[i]);
             },
             {}});
        EXPECT_TRUE(printed.ok()) << printed.error().message;
        const auto pdfs = cups->waitForPdfs(before + 1, std::chrono::seconds(60));
        return pdfs.size() > before ? pdfs.back() : std::filesystem::path();
    }

    static PrivateCups* cups;
    QPrinter printer{QPrinter::HighResolution};
};

// The suite's service is created in SetUpTestSuite(), before the first test, and is null outside
// the suite's run.
PrivateCups* CupsPrintingTest::cups = nullptr;

// "Printer Setup" takes the setup and prints nothing: its dialog says so in its title and button.
TEST_F(CupsPrintingTest, PrinterSetupIsTitledAndButtonedAsTheSetup) {
    TempDir dir;
    PrinterSetup setup(dir / PrinterSetupFileName);
    IniFile settings(dir / "parvello.ini");
    DialogPrinting printing(setup, settings);
    QString title;
    QStringList buttons;
    // The timer has to be armed before setUpPrinter(), which blocks in a modal dialog; it fires
    // inside that dialog's own event loop. Rejecting the dialog lets the call return, and the
    // texts are checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // Hidden buttons are left out, since only what the user can see matters here.
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            if (button->isVisible())
                buttons << button->text();
        dialog->reject();
    });
    printing.setUpPrinter(nullptr);
    EXPECT_EQ(title, "Printer Setup");
    EXPECT_FALSE(buttons.contains("&Print")) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains("OK")) << buttons.join(", ").toStdString();
}

// The page number and the labels as ink where the grid puts them. (Ghostscript, which makes the
// queue's PDF from PostScript, drops the fonts' mapping to characters, so pdftotext cannot read
// the text back here; the PDF output tests read it.)
TEST_F(CupsPrintingTest, TwoSlidesOnePerPage) {
    const std::filesystem::path pdf = printSheets(2, {1, 1, SlideScaling::FitToCell});
    ASSERT_FALSE(pdf.empty());
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const int dpi = printer.resolution();
    const std::int32_t margin = contactSheetMargin(dpi);
    const std::int32_t text = contactSheetTextHeight(dpi);
    // The expected grid comes from the same layout functions and the printer's own resolution,
    // with one column and one row, so the places hold for whatever resolution the queue offers.
    const PageGrid grid =
        *LayoutPageGrid({printer.width(), printer.height(), margin, margin, text, 1, 1});
    const int numberRight = printer.width() - 3 * margin;
    for (int page = 1; page <= 2; ++page) {
        const Picture rendering = pdfPage(pdf, page, RenderDpi);
        ASSERT_FALSE(rendering.isNull());
        // A box half an inch wide and one text height high, ending where the right-aligned number
        // should end. A handful of dark pixels is enough to show that text was printed.
        const QRect number = rendered({numberRight - dpi / 2, margin - text, numberRight, margin});
        EXPECT_GT(inkIn(rendering, number), 5) << "page number on page " << page;
        // The empty strip starts a twentieth of an inch further right, which is 5 pixels at 100
        // dpi and leaves room for smoothed glyph edges.
        const QRect beyond =
            rendered({numberRight + dpi / 20, margin - text, numberRight + dpi, margin});
        EXPECT_EQ(inkIn(rendering, beyond), 0) << "the number ends three margins from the edge";
        const CellPoint cell = CellOrigin(grid, 0, 0);
        // The label starts half a text height below the cell. The box searched is two thirds of an
        // inch wide around the cell's middle.
        const std::int32_t labelTop = cell.top + grid.cellHeight + text / 2;
        const std::int32_t middle = cell.left + grid.cellWidth / 2;
        EXPECT_GT(inkIn(rendering,
                        rendered({middle - dpi / 3, labelTop, middle + dpi / 3, labelTop + text})),
                  5)
            << "label centred under the cell on page " << page;
        // One slide to a page, so page 1 holds the 300 x 200 slide and page 2 the 350 x 200 one.
        const Rect slide =
            *SlideRectInCell(grid, cell, 300 + 50 * (page - 1), 200, SlideScaling::FitToCell, 1);
        const QRect at = rendered(slide);
        EXPECT_TRUE(
            nearColour(rendering.pixel(at.center().x(), at.center().y()), Colours[page - 1]));
    }
}

TEST_F(CupsPrintingTest, FiveSlidesOnTwoByTwoSheetsAtTheirPlaces) {
    const std::filesystem::path pdf = printSheets(5, {2, 2, SlideScaling::FitToCell});
    ASSERT_FALSE(pdf.empty());
    ASSERT_EQ(pdfPageCount(pdf), 2);

    const int dpi = printer.resolution();
    const PageGrid grid =
        *LayoutPageGrid({printer.width(), printer.height(), contactSheetMargin(dpi),
                         contactSheetMargin(dpi), contactSheetTextHeight(dpi), 2, 2});
    // Four slides fill the first 2 x 2 sheet and the fifth goes to the second, hence two pages.
    // The loops below check each slide on the page it was given.
    const std::vector<SheetPlace> places = sheetPlaces(grid, 5);
    for (int page = 1; page <= 2; ++page) {
        const Picture rendering = pdfPage(pdf, page, RenderDpi);
        ASSERT_FALSE(rendering.isNull());
        for (int i = 0; i < 5; ++i) {
            if (places[i].page != page)
                continue;
            const Rect rect = *SlideRectInCell(grid, places[i].cell, 300 + 50 * i, 200,
                                               SlideScaling::FitToCell, 1);
            const QRect at = rendered(rect);
            EXPECT_TRUE(nearColour(rendering.pixel(at.center().x(), at.center().y()), Colours[i]))
                << "slide " << i + 1;
            // One point 2 pixels inside the corner and one 3 pixels above the top edge pin the
            // slide's position to about a twentieth of an inch.
            EXPECT_TRUE(nearColour(rendering.pixel(at.left() + 2, at.top() + 2), Colours[i]));
            EXPECT_TRUE(
                nearColour(rendering.pixel(at.center().x(), at.top() - 3), {255, 255, 255}));
        }
    }
}

TEST_F(CupsPrintingTest, StoredSetupOfAnInstalledPrinterOnly) {
    TempDir dir;
    std::ofstream(dir / PrinterSetupFileName)
        << "[Printer]\nName=" << cups->queue() << "\nOrientation=Landscape\nResolution=150\n";
    PrinterSetup setup(dir / PrinterSetupFileName);
    setup.restore();
    // Both stored values differ from what the printer would otherwise have to show, or at least
    // the orientation does: the second half expects Portrait when nothing is taken over.
    EXPECT_EQ(setup.printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(setup.printer().resolution(), 150);

    // A stored printer that is not installed must not have its orientation applied to another one,
    // so neither the name nor Landscape may come through.
    std::ofstream(dir / "other.cfg") << "[Printer]\nName=no-such-queue\nOrientation=Landscape\n";
    PrinterSetup other(dir / "other.cfg");
    other.restore();
    EXPECT_EQ(other.printer().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_NE(other.printer().printerName(), QStringLiteral("no-such-queue"));
}

TEST_F(CupsPrintingTest, OnePictureWithTheStoredSetup) {
    TempDir dir;
    std::ofstream(dir / PrinterSetupFileName)
        << "[Printer]\nName=" << cups->queue() << "\nPageSize=Letter\nOrientation=Portrait\n";
    PrinterSetup setup(dir / PrinterSetupFileName);
    setup.printer().setDocName(QStringLiteral("picture"));
    setup.restore();
    EXPECT_EQ(setup.printer().printerName().toStdString(), cups->queue());
    EXPECT_EQ(setup.printer().pageLayout().pageSize().id(), QPageSize::Letter)
        << "not the A4 default";

    // 3 x 2 inches at the right and the top. The 90 x 60 picture has the same proportions, so it
    // fills the size without being distorted.
    PrintLayout layout;
    layout.mode = PrintSizeMode::Specified;
    layout.horizontal = PrintAlign::End;
    layout.vertical = PrintAlign::Start;
    layout.specifiedWidth = 3;
    layout.specifiedHeight = 2;
    const std::size_t before = cups->waitForPdfs(0, std::chrono::seconds(0)).size();
    const Status printed =
        printPicture(setup.printer(), solidPicture(90, 60, {20, 40, 220}), layout, 96);
    ASSERT_TRUE(printed.ok()) << printed.error().message;
    const auto pdfs = cups->waitForPdfs(before + 1, std::chrono::seconds(60));
    ASSERT_GT(pdfs.size(), before);
    ASSERT_EQ(pdfPageCount(pdfs.back()), 1);
    const Picture page = pdfPage(pdfs.back(), 1, RenderDpi);
    // Letter paper is 8.5 x 11 inches, so 850 x 1100 pixels at 100 dpi; 85 / 10 keeps the sum in
    // whole numbers.
    EXPECT_EQ(page.width(), 85 * RenderDpi / 10) << "letter";
    EXPECT_EQ(page.height(), 11 * RenderDpi);
    // 3 x 2 inches at the top right, 1 inch inside the printable area's edges.
    const QRectF paint = setup.printer().pageLayout().paintRect(QPageLayout::Inch);
    // With a printable area ending at 8.25 inches, `right` is 725, and the picture's left edge is
    // 300 pixels before it, at 425.
    const int right = int((paint.right() - 1) * RenderDpi);
    const int top = int((paint.top() + 1) * RenderDpi);
    // Two opposite corners are probed 5 pixels inside the picture, then two points 5 pixels
    // outside its sides, so a wrong width or a shift fails at least one of them.
    EXPECT_TRUE(nearColour(page.pixel(right - 5, top + 5), {20, 40, 220}));
    EXPECT_TRUE(
        nearColour(page.pixel(right - 3 * RenderDpi + 5, top + 2 * RenderDpi - 5), {20, 40, 220}));
    EXPECT_TRUE(nearColour(page.pixel(right + 5, top + 5), {255, 255, 255}));
    EXPECT_TRUE(nearColour(page.pixel(right - 3 * RenderDpi - 5, top + 5), {255, 255, 255}));
}

} // namespace
} // namespace parvello::test
