#include "designer/options_page.h"
#include "designer/radio_group.h"
#include "designer_fixture.h"
#include "support/pdf_check.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QSpinBox>
#include <QTimer>

namespace parvello::test {
namespace {

// The printer dialog answered by the test; the printer writes a PDF file.
class FakePrinting : public Printing {
public:
    explicit FakePrinting(const std::filesystem::path& pdf) : printer(QPrinter::HighResolution) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        // Resolution and paper size are fixed, so the layout does not depend on the machine's
        // default printer.
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    // A null pointer means the dialog was cancelled, and the request is counted either way. The
    // printer stays owned by this object, which has to outlive the job.
    QPrinter* choosePrinter(QWidget*) override {
        ++printerAsked;
        return choose ? &printer : nullptr;
    }
    void printPicture(QWidget*, const Picture& picture) override { pictures.push_back(picture); }
    void setUpPrinter(QWidget*) override {}

    QPrinter printer;
    bool choose = true;
    int printerAsked = 0;
    std::vector<Picture> pictures;
};

class SlidePrintingTest : public DesignerTest {
protected:
    // Members are constructed before this body runs, so the address already points to a finished
    // object, and no test has used the designer yet.
    SlidePrintingTest() { printing = &fake; }

    void select(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = mv()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(model().index(row, 0), QItemSelectionModel::Select);
    }
    void print() { child<QAction>("aPrint")->trigger(); }
    void grid(int columns, int rows, int fit) {
        designer().optionsPage()->spcol->setValue(columns);
        designer().optionsPage()->sprow->setValue(rows);
        designer().optionsPage()->rdfit->setItemIndex(fit);
    }

    // Declared before the fake, whose constructor reads it.
    std::filesystem::path pdf = dir / "sheets.pdf";
    FakePrinting fake{pdf};
};

TEST_F(SlidePrintingTest, OneSlideGoesToThePrintDialog) {
    addSlides(3);
    select({1});
    print();
    EXPECT_EQ(fake.printerAsked, 0);
    ASSERT_EQ(fake.pictures.size(), 1u);
    // A width of 42 and a red of 20 belong to the second slide at full size; a thumbnail would be
    // 209 wide.
    EXPECT_EQ(fake.pictures[0].width(), 42);
    EXPECT_EQ(fake.pictures[0].pixel(0, 0).r, 20);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(SlidePrintingTest, SelectedSlidesPrintInListOrderWithTheListLocked) {
    addSlides(9);
    // One slide to a sheet, so three slides make three pages and each name follows its own page
    // heading.
    grid(1, 1, 0);
    // Picked as 5, 2 and 9: they print as 2, 5, 9.
    select({4, 1, 8});
    bool lockedDuringJob = false;
    // The timer fires when the job lets the event loop run, so the check sees the designer in the
    // middle of printing. If the job ran no events, the flag would stay false and the test would
    // fail.
    QTimer::singleShot(0, &designer(), [&] {
        lockedDuringJob = designer().isBusy() && !child<QAction>("btnAddAction")->isEnabled() &&
                          !child<QAction>("aPrint")->isEnabled();
    });
    print();
    EXPECT_EQ(fake.printerAsked, 1);
    EXPECT_TRUE(lockedDuringJob);
    EXPECT_FALSE(designer().isBusy());
    EXPECT_TRUE(child<QAction>("aPrint")->isEnabled());
    ASSERT_EQ(pdfPageCount(pdf), 3);
    const std::string text = pdfText(pdf);
    const auto at = [&](const char* piece) { return text.find(piece); };
    // Asserted before the comparisons, because a missing piece gives npos, the largest value, and
    // would pass as the right-hand side of the next one.
    ASSERT_NE(at("slide2.png"), std::string::npos) << text;
    EXPECT_LT(at("pg. 1."), at("slide2.png"));
    EXPECT_LT(at("slide2.png"), at("pg. 2."));
    EXPECT_LT(at("pg. 2."), at("slide5.png"));
    EXPECT_LT(at("slide5.png"), at("pg. 3."));
    EXPECT_LT(at("pg. 3."), at("slide9.png"));
    EXPECT_EQ(mv()->selectedRows(), (QList<int>{1, 4, 8})) << "the selection is left alone";
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SlidePrintingTest, CancelledPrinterDialogPrintsNothing) {
    addSlides(2);
    select({0, 1});
    fake.choose = false;
    print();
    EXPECT_EQ(fake.printerAsked, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SlidePrintingTest, AGridWithoutRoomIsRefusedWithAMessage) {
    addSlides(2);
    // A hundred rows on a sheet 297 mm high leave less than 3 mm for each, even without margins.
    grid(1, 100, 1);
    select({0, 1});
    print();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("no room")) << dialogs.errors[0].toStdString();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // A refused job must release the lock as a finished one does, or the list would stay unusable.
    EXPECT_FALSE(designer().isBusy());
}

TEST_F(SlidePrintingTest, NoPrintingServiceLeavesTheCommandOff) {
    // Comes before addSlides, which brings up the designer with whatever service is set then.
    printing = nullptr;
    addSlides(2);
    EXPECT_FALSE(child<QAction>("aPrint")->isEnabled());
}

} // namespace
} // namespace parvello::test
