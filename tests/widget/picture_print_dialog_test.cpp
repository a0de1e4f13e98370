/*
 * Drives the print dialog over a PDF printer in a temporary directory and compares the layout read
 * from its controls, its preview image and the page it prints. The fixture configures the printer,
 * fills an 800 x 600 picture with red and opens the dialog; the tests then change controls and
 * look at the outcome. Errors arrive in a list through a callback, so a refused print can be
 * checked along with the absence of the PDF.
 */
#include "accessibility_check.h"
#include "editor/print/picture_print_dialog.h"
#include "editor/print/printer_setup.h"
#include "settings/ini_file.h"
#include "support/pdf_check.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <gtest/gtest.h>
#include <memory>

namespace parvello::test {
namespace {

class PicturePrintDialogTest : public ::testing::Test {
protected:
    // The members are built in declaration order, so the directory and the PDF path exist before
    // the setup and this body use them. Letter paper less a quarter inch on each side leaves 8 x
    // 10.5 inches, or 4800 x 6300 device pixels at 600 dpi.
    PicturePrintDialogTest() : setup(dir / PrinterSetupFileName) {
        QPrinter& printer = setup.printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        picture.fill({250, 20, 20});
        open();
    }
    void open() {
        // The new dialog is built before the assignment destroys an old one, so a test that
        // reopens the dialog resets the pointer first.
        dialog = std::make_unique<PicturePrintDialog>(
            setup, settings, [this](const QString& text) { errors.append(text); });
        dialog->setPicture(picture);
    }

    TempDir dir;
    std::filesystem::path pdf = dir / "picture.pdf";
    IniFile settings{dir / "parvello.ini"};
    PrinterSetup setup;
    Picture picture{800, 600};
    QStringList errors;
    // Declared last so that it is destroyed first, while the setup, settings and error list it was
    // given still exist.
    std::unique_ptr<PicturePrintDialog> dialog;
};

TEST_F(PicturePrintDialogTest, SizeFieldsOnlyForSpecifiedSize) {
    EXPECT_EQ(dialog->windowTitle(), "Print");
    EXPECT_EQ(inaccessibleControls(dialog.get()), std::vector<std::string>());
    EXPECT_EQ(dialog->ComboBox1->currentText(), "Fit to page");
    EXPECT_FALSE(dialog->Edit5->isEnabled());
    EXPECT_FALSE(dialog->Edit6->isEnabled());
    dialog->ComboBox1->setCurrentIndex(3);
    EXPECT_TRUE(dialog->Edit5->isEnabled());
    EXPECT_TRUE(dialog->Edit6->isEnabled());
    EXPECT_EQ(dialog->layout().mode, PrintSizeMode::Specified);
    dialog->ComboBox1->setCurrentIndex(0);
    EXPECT_FALSE(dialog->Edit5->isEnabled());
}

TEST_F(PicturePrintDialogTest, NinePositionsOneDown) {
    // The ids run row by row from the top left, id = 3 * row + column: 4 is the centre, 8 the
    // bottom right and 1 the middle of the top row.
    EXPECT_EQ(dialog->positions->checkedId(), 4);
    dialog->positions->button(8)->click();
    EXPECT_EQ(dialog->positions->checkedId(), 8);
    EXPECT_FALSE(dialog->positions->button(4)->isChecked());
    EXPECT_EQ(dialog->layout().horizontal, PrintAlign::End);
    EXPECT_EQ(dialog->layout().vertical, PrintAlign::End);
    dialog->positions->button(1)->click();
    EXPECT_EQ(dialog->layout().horizontal, PrintAlign::Centre);
    EXPECT_EQ(dialog->layout().vertical, PrintAlign::Start);
}

TEST_F(PicturePrintDialogTest, PreviewFollowsEveryChange) {
    const QImage first = dialog->previewImage();
    ASSERT_FALSE(first.isNull());
    // The page of 8 x 10.5 inches at 600 dpi in the 381 x 398 view.
    const PreviewPage page = previewPage(381, 398, 4800, 6300, 600, 600, dialog->layout());
    EXPECT_EQ(first.size(), QSize(page.width, page.height));
    // The dashed frame inverts the white page: black dashes with white gaps along its top.
    int black = 0, white = 0;
    // The share of black is tested loosely because the dash pattern need not end evenly at the
    // frame's right edge.
    for (int x = page.frame.Left; x < page.frame.Right; ++x)
        (first.pixelColor(x, page.frame.Top) == QColor(Qt::black) ? black : white) += 1;
    EXPECT_GT(black, page.frame.width() / 3);
    EXPECT_GT(white, 10);
    EXPECT_EQ(first.pixelColor(page.frame.Left + 20, page.frame.Top - 1), QColor(Qt::white));
    // The same placement rule is applied to the preview's own page rectangle, so the expected
    // position is already in preview pixels and its middle must show the picture's red.
    const Rect rect =
        *deviceRect(placePicture(dialog->layout(), page.page, {800, 600, 96, 96}), page.page);
    EXPECT_EQ(first.pixelColor(rect.Left + rect.width() / 2, rect.Top + rect.height() / 2),
              QColor(250, 20, 20));

    dialog->Edit7->setText("2");
    const QImage brighter = dialog->previewImage();
    EXPECT_NE(brighter, first);
    // The green channel follows 255 * (20 / 255)^(1/2), which is about 71.4.
    EXPECT_EQ(
        brighter.pixelColor(rect.Left + rect.width() / 2, rect.Top + rect.height() / 2).green(), 71)
        << "gamma 2 turns 20 into 71";
    // A comma is accepted as the decimal separator, so this text reads as 3.5.
    dialog->Edit2->setText("3,5");
    EXPECT_NE(dialog->previewImage(), brighter);
    EXPECT_DOUBLE_EQ(dialog->layout().left, 3.5);
}

TEST_F(PicturePrintDialogTest, AbsurdNumbersBreakNeitherPreviewNorPage) {
    for (const char* text : {"1e300", "-5", "abc", "99"}) {
        dialog->Edit1->setText(text);
        EXPECT_FALSE(dialog->previewImage().isNull()) << text;
    }
    // A top margin of 99 inches cannot fit on a page 10.5 inches high, so accepting must report
    // the error and leave no file behind.
    dialog->Edit1->setText("99");
    dialog->accept();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("no room")) << errors[0].toStdString();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The margin is made valid again so that the second error can come from the gamma alone. The
    // list is not cleared, hence the count of two.
    dialog->Edit1->setText("1");
    dialog->Edit7->setText("0");
    dialog->accept();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains("gamma"));
}

TEST_F(PicturePrintDialogTest, OkPrintsThePictureWhereThePreviewShowsIt) {
    dialog->positions->button(0)->click();
    dialog->ComboBox1->setCurrentIndex(3);
    dialog->accept();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(pdfPageCount(pdf), 1);
    // 2 x 2 inches at 1 inch from the printable area's corner, which is a quarter inch in.
    const Picture page = pdfPage(pdf, 1, 40);
    // At 40 dpi the picture starts at 1.25 inches, pixel 50, and ends at 3.25 inches, pixel 130.
    // The two red samples lie just inside opposite corners, which also shows that the 4:3 picture
    // fills the whole square; 46 and 135 lie just outside.
    EXPECT_NEAR(page.pixel(52, 52).r, 250, 3);
    EXPECT_LT(page.pixel(52, 52).g, 40);
    EXPECT_NEAR(page.pixel(128, 128).r, 250, 3);
    EXPECT_EQ(page.pixel(46, 60), (Rgb{255, 255, 255}));
    EXPECT_EQ(page.pixel(135, 60), (Rgb{255, 255, 255}));
}

TEST_F(PicturePrintDialogTest, TextsComeBackSizeModeDoesNot) {
    dialog->Edit1->setText("1,5");
    dialog->Edit5->setText("3");
    dialog->Edit7->setText("1.8");
    dialog->ComboBox1->setCurrentIndex(0);
    dialog.reset();
    open();
    // The text returns exactly as typed, comma included, and is parsed again for the layout.
    EXPECT_EQ(dialog->Edit1->text(), "1,5");
    EXPECT_EQ(dialog->Edit5->text(), "3");
    EXPECT_EQ(dialog->Edit7->text(), "1.8");
    EXPECT_EQ(dialog->ComboBox1->currentText(), "Fit to page");
    EXPECT_DOUBLE_EQ(dialog->layout().top, 1.5);
}

} // namespace
} // namespace parvello::test
