// Contact sheets and single pictures printed to Qt's PDF output, read back with poppler: the
// page grid's arithmetic and the placement rule as they come out on paper, without a printer.

#include "output/printer/contact_sheet_printer.h"
#include "output/printer/picture_printer.h"
#include "output/printing/contact_sheet_layout.h"
#include "support/hostile_labels.h"
#include "support/pdf_check.h"
#include "support/temp_dir.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

constexpr int Dpi = 600;
constexpr int RenderDpi = 60;  // a tenth of the printer's, so device pixels / 10
constexpr int PageOffset = 15; // the quarter-inch page margin at the render resolution

// Each test gets its own printer writing to its own file. The printer is declared last, so it is
// destroyed before the directory that holds its output.
class PrintingPdfTest : public ::testing::Test {
protected:
    // The resolution and margins fix the printable area at 4800 x 6300 device pixels, which the
    // grid calculations in the tests repeat as literals.
    PrintingPdfTest() : printer(QPrinter::HighResolution) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setResolution(Dpi);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    }

    // The device rectangle at the render resolution, on the whole page.
    static QRect rendered(const Rect& rect) {
        // Printer coordinates start at the printable area, while the rendering covers the whole
        // sheet, so the margin is added to the position but not to the size. A left edge of 600
        // becomes 15 + 600 * 60 / 600 = 75. The integer division can lose up to a pixel, so
        // samples are taken a little away from the edges.
        return {PageOffset + rect.Left * RenderDpi / Dpi, PageOffset + rect.Top * RenderDpi / Dpi,
                rect.width() * RenderDpi / Dpi, rect.height() * RenderDpi / Dpi};
    }

    TempDir dir;
    std::filesystem::path pdf = dir / "out.pdf";
    QPrinter printer;
};

// Colours are matched to slides by index, so a slide printed in another's cell shows up as a wrong
// colour.
const Rgb SlideColours[] = {
    {200, 30, 30}, {30, 160, 30}, {30, 30, 200}, {200, 200, 0}, {0, 180, 180}};

TEST_F(PrintingPdfTest, FiveSlidesOnTwoByTwoSheets) {
    // The grid below is computed from these two numbers; if the printer differed, the sample
    // points would miss the slides.
    ASSERT_EQ(printer.width(), 4800);
    ASSERT_EQ(printer.height(), 6300);
    std::vector<ContactSheetSlide> slides;
    // The widths run from 160 to 320 at a constant height of 120, so the slides have different
    // aspect ratios, all of them wide enough to be limited by the cell's width.
    for (int i = 0; i < 5; ++i)
        slides.push_back({
            "label " + std::to_string(i + 1),
            160 + 40 * i,
            120,
        });
    std::vector<int> pages;
    // The first callback supplies a slide's picture by its zero-based index, the second is told
    // the number of each page, counted from one.
    const Status printed = printContactSheets(
        printer, slides, {2, 2, SlideScaling::FitToCell},
        {[&](int i) -> Result<Picture> {
             return solidPicture(slides[i].width, slides[i].height, SlideColours[i]);
         },
         [&](int page) { pages.push_back(page); }});
    ASSERT_TRUE(printed.ok()) << printed.error().message;
    // Four cells to a sheet put the fifth slide on a second page.
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const std::string text = pdfText(pdf);
    for (const char* expected : {"pg. 1.", "pg. 2.", "label 1", "label 4", "label 5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    // The text is extracted in page order, so this places the fourth label on the first sheet.
    EXPECT_LT(text.find("label 4"), text.find("pg. 2."));

    // The expected places come from the same layout functions on the same page size, so this test
    // checks that the output lands where the arithmetic says, not the arithmetic itself.
    const PageGrid grid = *LayoutPageGrid({4800, 6300, 150, 150, 67, 2, 2});
    const std::vector<SheetPlace> places = sheetPlaces(grid, 5);
    for (int page = 1; page <= 2; ++page) {
        const Picture rendering = pdfPage(pdf, page, RenderDpi);
        ASSERT_FALSE(rendering.isNull());
        for (int i = 0; i < 5; ++i) {
            if (places[i].page != page)
                continue;
            const Rect rect = *SlideRectInCell(grid, places[i].cell, slides[i].width,
                                               slides[i].height, SlideScaling::FitToCell, 1);
            EXPECT_EQ(rect.width(), grid.cellWidth + 1) << "fit to cell fills the width";
            const QRect at = rendered(rect);
            // Three samples pin each slide down: its middle, a point two pixels inside the top
            // left corner, and one just past the right edge that must still be paper.
            EXPECT_TRUE(
                nearColour(rendering.pixel(at.center().x(), at.center().y()), SlideColours[i]))
                << "slide " << i;
            EXPECT_TRUE(nearColour(rendering.pixel(at.left() + 2, at.top() + 2), SlideColours[i]));
            EXPECT_TRUE(
                nearColour(rendering.pixel(at.right() + 3, at.center().y()), {255, 255, 255}))
                << "white beside slide " << i;
        }
    }
}

TEST_F(PrintingPdfTest, EveryLabelPrintsAsTyped) {
    std::vector<ContactSheetSlide> slides;
    for (const HostileLabel& label : hostileLabels())
        slides.push_back({label.text, 160, 120});
    // There may be more labels than colours, so the colour index wraps. The page callback is left
    // empty, which the printer has to accept.
    const Status printed = printContactSheets(
        printer, slides, {2, 2, SlideScaling::FitToCell},
        {[&](int i) -> Result<Picture> { return solidPicture(160, 120, SlideColours[i % 5]); },
         {}});
    ASSERT_TRUE(printed.ok()) << printed.error().message;
    const std::string text = readableText(pdfText(pdf));
    for (const HostileLabel& label : hostileLabels()) {
        // Qt's PDF output writes Arabic as joined presentation forms glyph by glyph, and has no
        // glyph for an emoji without an emoji font, so poppler cannot read those two back as
        // typed; they are left to the brochure's own text layer.
        if (label.name == std::string("RightToLeft") || label.name == std::string("Emoji"))
            continue;
        // The label goes in as typed but is looked for in its one-line form, and just by its
        // visible start.
        EXPECT_NE(text.find(visibleStart(label.oneLine)), std::string::npos)
            << label.name << " in\n"
            << text;
    }
}

// The second slide is exactly half the first in both directions, so one common scale must keep
// that ratio on paper, where fitting each to its cell would make them equally wide.
TEST_F(PrintingPdfTest, ProportionalKeepsSlidesRelativeSizes) {
    const std::vector<ContactSheetSlide> slides{{"big", 400, 200}, {"half", 200, 100}};
    const Status printed = printContactSheets(
        printer, slides, {2, 1, SlideScaling::Proportional},
        {[&](int i) -> Result<Picture> {
             return solidPicture(slides[i].width, slides[i].height, SlideColours[i]);
         },
         {}});
    ASSERT_TRUE(printed.ok()) << printed.error().message;
    const Picture page = pdfPage(pdf, 1, RenderDpi);
    const PageGrid grid = *LayoutPageGrid({4800, 6300, 150, 150, 67, 2, 1});
    // Counts the pixels of one colour along a horizontal line through the middle of the cell's
    // height. The line crosses the whole page, but the two slides differ in colour, so the
    // neighbour adds nothing to the count.
    const auto runAcross = [&](int column, Rgb colour) {
        const CellPoint cell = CellOrigin(grid, 0, column);
        const int y = PageOffset + (cell.top + grid.cellHeight / 2) * RenderDpi / Dpi;
        int run = 0;
        for (int x = 0; x < page.width(); ++x)
            run += nearColour(page.pixel(x, y), colour) ? 1 : 0;
        return run;
    };
    const int big = runAcross(0, SlideColours[0]);
    const int half = runAcross(1, SlideColours[1]);
    EXPECT_NEAR(big, grid.cellWidth * RenderDpi / Dpi, 2) << "the largest slide fills its cell";
    // Doubling the measured width doubles its rounding error too, hence the slightly wider
    // tolerance.
    EXPECT_NEAR(half * 2, big, 3);
}

// A hundred rows leave no usable cell height. Starting to paint would create the PDF, so its
// absence shows that the grid was checked first.
TEST_F(PrintingPdfTest, AGridWithoutRoomIsRefusedBeforeAnythingIsPrinted) {
    const Status printed = printContactSheets(
        printer, {{"a", 10, 10}, {"b", 10, 10}}, {1, 100, SlideScaling::FitToCell},
        {[](int) -> Result<Picture> { return solidPicture(10, 10, {}); }, {}});
    ASSERT_FALSE(printed.ok());
    EXPECT_NE(printed.error().message.find("no room"), std::string::npos)
        << printed.error().message;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Gamma 2 turns 128 into 255 * (128 / 255)^(1/2), about 181. Samples at 80 and 190 fall inside the
// printed square, those at 70 and 200 outside it.
TEST_F(PrintingPdfTest, PictureAtItsPlaceWithGamma) {
    PrintLayout layout;
    layout.mode = PrintSizeMode::Specified;
    layout.horizontal = PrintAlign::Start;
    layout.vertical = PrintAlign::Start;
    layout.gamma = 2;
    const Status printed = printPicture(printer, solidPicture(80, 60, {128, 128, 128}), layout, 96);
    ASSERT_TRUE(printed.ok()) << printed.error().message;
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const Picture page = pdfPage(pdf, 1, RenderDpi);
    // 2 x 2 inches from 1 inch into the printable area: 75 to 195 at 60 dpi.
    EXPECT_TRUE(nearColour(page.pixel(80, 80), {181, 181, 181}, 4)) << int(page.pixel(80, 80).r);
    EXPECT_TRUE(nearColour(page.pixel(190, 190), {181, 181, 181}, 4));
    EXPECT_TRUE(nearColour(page.pixel(70, 80), {255, 255, 255}, 4));
    EXPECT_TRUE(nearColour(page.pixel(200, 100), {255, 255, 255}, 4));
}

TEST_F(PrintingPdfTest, AbsurdPlacementIsRefusedWithoutAPage) {
    PrintLayout layout;
    // Margins of 5 inches on both sides add up to 10, more than the 8 inches of printable width.
    layout.left = 5;
    layout.right = 5;
    const Status printed = printPicture(printer, solidPicture(8, 6, {}), layout, 96);
    ASSERT_FALSE(printed.ok());
    EXPECT_NE(printed.error().message.find("no room"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

} // namespace
} // namespace parvello::test
