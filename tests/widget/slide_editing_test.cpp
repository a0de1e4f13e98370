/*
 * These tests work the designer through its own widgets and actions, looked up by object name, and
 * then compare the slide model, the count label and the current row with what a user should see. A
 * test first adds generated slides, then selects rows through the view's selection model, and then
 * types, clicks or triggers an action. The generated slides differ in width, 41 pixels for the
 * first and one more for each next, so a shown width tells which slide is on the page. Tests about
 * the modified flag clear it after their setup, because changes made there may have set it. The
 * last test needs no window and checks the placing of thumbnails alone.
 */
#include "designer/options_page.h"
#include "designer/slide_page.h"
#include "designer/thumbnail_delegate.h"
#include "designer_fixture.h"
#include "support/hostile_labels.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>

namespace parvello::test {
namespace {

class SlideEditingTest : public DesignerTest {
protected:
    // Makes the row current and the sole selected one in a single step, dropping any earlier
    // selection.
    void select(int row) {
        const QModelIndex index = model().index(row, 0);
        mv()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // Adds the row to the selection and leaves the current row where it was, which the tests of
    // deleting rely on.
    void selectAlso(int row) {
        mv()->selectionModel()->select(model().index(row, 0), QItemSelectionModel::Select);
    }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    // Replaces the whole text at once, as pasting over a selection does.
    void pasteInto(const char* edit, const QString& text) {
        // The text travels through the real clipboard, so the edit gets one change with the final
        // text instead of one for each key. An empty text works too, because pasting over a
        // selection still removes what was selected.
        QApplication::clipboard()->setText(text);
        QLineEdit* line = child<QLineEdit>(edit);
        line->selectAll();
        line->paste();
    }
};

// A thumbnail's tool tip shows its label as typed: the tool tip reads rich text when a text
// looks like it, which would draw "<b>x</b>" bold or load "<img src=...>" from the disk.
TEST_F(SlideEditingTest, ToolTipsShowLabelsAsTyped) {
    const auto& labels = hostileLabels();
    addSlides(static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i].name);
        const int row = static_cast<int>(i);
        model().editSlide(row, [&](trslide& slide) { slide.label = labels[i].text; });
        const QString tip = model().data(model().index(row), Qt::ToolTipRole).toString();
        // The document stands in for the tool tip and chooses between rich and plain text as Qt
        // does. A label "<b>x</b>" handed out unescaped would be read here as "x" and fail the
        // comparison.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText().toStdString(), labels[i].text);
    }
}

TEST_F(SlideEditingTest, NewDesignerHasNoSlidesAndCountsZero) {
    EXPECT_EQ(model().count(), 0);
    EXPECT_EQ(countText(), "0");
    EXPECT_EQ(mv()->currentRow(), -1);
    EXPECT_FALSE(designer().hasUnsavedChanges());
    EXPECT_FALSE(child<QLineEdit>("Edit4")->isEnabled()) << "a label typed now would go nowhere";
}

TEST_F(SlideEditingTest, CountLabelAndSlidePageFollowTheSelection) {
    addSlides(3);
    EXPECT_EQ(countText(), "3");
    EXPECT_EQ(mv()->currentRow(), 2) << "the last slide added is the current one";
    // The edit comes before the row is selected, so the page has to take 420 from the model and
    // cannot pass with the default of 100.
    model().editSlide(1, [](trslide& s) {
        s.duration = 420;
        s.saveAsJpeg = 1;
    });

    select(1);
    EXPECT_EQ(countText(), "2 of 3");
    // The three slides are 41, 42 and 43 pixels wide, so 42 shows that the page left the last
    // slide for row 1.
    EXPECT_EQ(child<QLabel>("lswidth")->text(), "42");
    EXPECT_EQ(child<QLabel>("lhi")->text(), "30");
    EXPECT_EQ(child<QLineEdit>("Edit3")->text(), "420");
    EXPECT_EQ(child<QLineEdit>("Edit4")->text(), "slide2.png");
    EXPECT_TRUE(child<QCheckBox>("cbxjpg")->isChecked());
}

TEST_F(SlideEditingTest, ShowingASlideWritesNothingBack) {
    addSlides(2);
    model().editSlide(0, [](trslide& s) {
        s.left = 7;
        s.top = 9;
        s.duration = 55;
    });
    // Cleared after the edits above, so that only showing the slides could set it again.
    model().setModified(false);
    // A copy, not a reference: a reference would compare the slide with itself further down.
    const trslide before = model().slide(0);
    // Filling the page changes the text of its edits. Going to the other slide and back makes that
    // happen, and the page must not take it for typing.
    select(1);
    select(0);
    EXPECT_EQ(model().slide(0), before);
    EXPECT_FALSE(model().isModified());
}

// Pairs an edit's object name with the slide member it writes, so that one loop can check all
// three edits.
struct IntegerField {
    const char* edit;
    std::int32_t trslide::*field;
};

TEST_F(SlideEditingTest, TypedNumbersGoIntoTheCurrentSlide) {
    addSlides(2);
    select(0);
    for (const IntegerField& f :
         {IntegerField{"Edit1", &trslide::left}, IntegerField{"Edit2", &trslide::top},
          IntegerField{"Edit3", &trslide::duration}}) {
        // Cleared for each field, so that each one has to set the flag by itself.
        model().setModified(false);
        QLineEdit* edit = child<QLineEdit>(f.edit);
        edit->selectAll();
        // The keys arrive one by one, so the edit passes through 2, 25 and 250. Each of these is a
        // whole number, which is why no error may have been reported by the end.
        QTest::keyClicks(edit, "250");
        EXPECT_EQ(model().slide(0).*f.field, 250) << f.edit;
        EXPECT_NE(model().slide(1).*f.field, 250) << f.edit << " changed another slide";
        EXPECT_TRUE(model().isModified()) << f.edit;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

TEST_F(SlideEditingTest, TextThatIsNotAWholeNumberIsRejectedWithTheMessage) {
    addSlides(1);
    select(0);
    // The texts cover a fraction, nothing at all, a word, a trailing letter, a number beyond 32
    // bits (the limit is 2147483647) and a leading space. The slide keeps its duration of 100 each
    // time.
    for (const QString& text : {QString("2.5"), QString(""), QString("ten"), QString("12a"),
                                QString("99999999999"), QString(" 3")}) {
        // Emptied for each text, so that a size of one means exactly one message for one change.
        dialogs.errors.clear();
        pasteInto("Edit3", text);
        EXPECT_EQ(model().slide(0).duration, 100) << text.toStdString();
        ASSERT_EQ(dialogs.errors.size(), 1) << text.toStdString();
        EXPECT_EQ(dialogs.errors.first(), "'" + text + "' is not a valid integer value");
    }
    // A negative number is still a whole number: -40 is stored, with no lower limit at zero.
    pasteInto("Edit3", "-40");
    EXPECT_EQ(model().slide(0).duration, -40);
}

TEST_F(SlideEditingTest, LabelAndJpegBoxWriteAtOnce) {
    addSlides(2);
    select(0);
    QLineEdit* label = child<QLineEdit>("Edit4");
    label->selectAll();
    // The whole label is selected, so one key empties it. An empty label is accepted, unlike an
    // empty number.
    QTest::keyClick(label, Qt::Key_Delete);
    EXPECT_EQ(model().slide(0).label, "");
    QTest::keyClicks(label, "Title");
    EXPECT_EQ(model().slide(0).label, "Title");
    // Letters outside ASCII have to pass through the edit and come back as the same UTF-8 text.
    pasteInto("Edit4", "Ünïcode");
    EXPECT_EQ(model().slide(0).label, "Ünïcode");

    child<QCheckBox>("cbxjpg")->click();
    EXPECT_EQ(model().slide(0).saveAsJpeg, 1);
    EXPECT_EQ(model().slide(1).saveAsJpeg, 0);
}

TEST_F(SlideEditingTest, EditsWithoutACurrentSlideChangeNothing) {
    addSlides(2);
    // Row -1 clears the selection and the current row while two slides remain, so a command that
    // fell back on some row would be noticed.
    mv()->selectOnly(-1);
    model().setModified(false);
    pasteInto("Edit3", "77");
    child<QCheckBox>("cbxjpg")->click();
    trigger("ToolButton6Action");
    trigger("ToolButton12Action");
    EXPECT_EQ(model().count(), 2);
    EXPECT_FALSE(model().isModified());
}

TEST_F(SlideEditingTest, DeletingSelectedSlidesKeepsRecordsPicturesAndThumbnailsInStep) {
    addSlides(5);
    // Rows 1 and 3 go, with a row kept between them. Deleting row 1 moves the second victim from 3
    // to 2, so rows removed from the top by their old numbers would take the wrong slide.
    select(1);
    selectAlso(3);
    trigger("ToolButton6Action");
    EXPECT_EQ(labels(), (std::vector<std::string>{"slide1.png", "slide3.png", "slide5.png"}));
    expectInStep();
    EXPECT_EQ(mv()->currentRow(), 1) << "the slide that moved into the first gap is current";
    EXPECT_EQ(countText(), "3");
}

TEST_F(SlideEditingTest, DeletingTheLastSlidesLeavesNoCurrentSlide) {
    addSlides(5);
    select(4);
    trigger("ToolButton6Action");
    EXPECT_EQ(model().count(), 4);
    // No slide followed the deleted one, so nothing moves into its gap and no row is current. The
    // label then shows the plain total, "4", without a position.
    EXPECT_EQ(mv()->currentRow(), -1);
    EXPECT_EQ(countText(), "4");

    // These rows are selected but none is made current, so the command has to go by the selection
    // and not by the current row.
    for (int row = 0; row < 4; ++row)
        selectAlso(row);
    trigger("ToolButton6Action");
    EXPECT_EQ(model().count(), 0);
    EXPECT_EQ(model().presentation().count(), 0);
    EXPECT_EQ(mv()->currentRow(), -1);
    EXPECT_EQ(countText(), "0");
}

TEST_F(SlideEditingTest, WithNoSlideLeftTheSlidePageIsEmptyAndOff) {
    addSlides(1);
    // The same edit is checked again after the list was emptied and refilled: it is switched off
    // and on, not replaced.
    auto* label = child<QLineEdit>("Edit4");
    EXPECT_TRUE(label->isEnabled());
    select(0);
    trigger("ToolButton6Action");
    ASSERT_EQ(model().count(), 0);
    for (const char* value : {"lswidth", "lhi"})
        EXPECT_EQ(child<QLabel>(value)->text(), "") << value;
    for (const char* edit : {"Edit3", "Edit4"}) {
        EXPECT_EQ(child<QLineEdit>(edit)->text(), "") << edit;
        EXPECT_FALSE(child<QLineEdit>(edit)->isEnabled()) << edit;
    }
    EXPECT_FALSE(child<QCheckBox>("cbxjpg")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbxjpg")->isEnabled());

    // Names start again at slide1.png in an empty list. The second slide becomes current and fills
    // the page without a click.
    addSlides(2);
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->text(), "slide2.png");
    EXPECT_EQ(child<QLabel>("lswidth")->text(), "42");
}

TEST_F(SlideEditingTest, ScreenReadersReadTheValuesTheLabelsShow) {
    const auto spoken = [this](const char* name) {
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(child<QLabel>(name));
        return label
                   ? label->text(QAccessible::Name) + " / " + label->text(QAccessible::Description)
                   : QStringLiteral("<none>");
    };
    addSlides(3);
    select(1);
    EXPECT_EQ(spoken("lcount"), "2 of 3 / Slide count");
    EXPECT_EQ(spoken("lswidth"), "42 / Slide Width:");
    EXPECT_EQ(spoken("lhi"), "30 / Slide Height:");
    select(2);
    EXPECT_EQ(spoken("lcount"), "3 of 3 / Slide count");
    EXPECT_EQ(spoken("lswidth"), "43 / Slide Width:");

    designer().optionsPage()->setHotKeyStatus("PrintScreen is held by another program");
    EXPECT_EQ(spoken("lhotkeys"), "PrintScreen is held by another program / Hot keys");
}

TEST_F(SlideEditingTest, MovingTheFirstSlideDownTwiceMakesItTheLast) {
    addSlides(3);
    select(0);
    // The current row travels with the slide, so the second trigger needs no new selection: 1,2,3
    // becomes 2,1,3 and then 2,3,1.
    trigger("ToolButton12Action");
    trigger("ToolButton12Action");
    EXPECT_EQ(labels(), (std::vector<std::string>{"slide2.png", "slide3.png", "slide1.png"}));
    expectInStep();
    EXPECT_EQ(mv()->currentRow(), 2);
    EXPECT_EQ(countText(), "3 of 3");

    trigger("ToolButton13Action");
    EXPECT_EQ(labels(), (std::vector<std::string>{"slide2.png", "slide1.png", "slide3.png"}));
    expectInStep();
    EXPECT_EQ(mv()->currentRow(), 1);
}

TEST_F(SlideEditingTest, MovesPastEitherEndDoNothing) {
    addSlides(3);
    model().setModified(false);
    select(2);
    trigger("ToolButton12Action");
    select(0);
    trigger("ToolButton13Action");
    EXPECT_EQ(labels(), (std::vector<std::string>{"slide1.png", "slide2.png", "slide3.png"}));
    EXPECT_FALSE(model().isModified());
}

TEST_F(SlideEditingTest, CommandsOnAllSlides) {
    addSlides(3);
    // Applies to all slides whatever is selected, as do the two buttons used below.
    child<QPushButton>("btnSavejpg")->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model().slide(i).saveAsJpeg, 1);
    select(1);
    EXPECT_TRUE(child<QCheckBox>("cbxjpg")->isChecked());

    child<QPushButton>("btnSavecmp")->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model().slide(i).saveAsJpeg, 0);

    child<QSpinBox>("SpinEdit1")->setValue(300);
    child<QPushButton>("btnDuration")->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model().slide(i).duration, 300);

    // Changing the number without pressing the button leaves existing slides at 300. It is just
    // the default for slides added from now on.
    child<QSpinBox>("SpinEdit1")->setValue(120);
    designer().addFiles({writePicture("later.png", 10, 10, 1)});
    EXPECT_EQ(model().slide(3).duration, 120) << "a new slide takes the default of its moment";
    EXPECT_EQ(model().slide(0).duration, 300);
}

TEST_F(SlideEditingTest, CopyPutsTheFullSizePictureOnTheClipboard) {
    // The picture is larger than the slide it becomes: 1024 x 768 times 0.78125 is 800 x 600, so
    // the proportions stay.
    designer().addFiles({writePicture("big.png", 1024, 768, 90)});
    select(0);
    trigger("ToolButton2Action");
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(800, 600)) << "the slide, not its thumbnail";
}

TEST(ThumbnailDelegate, ThumbnailsThatDoNotFitAreScaledDownAndCentred) {
    // The box does not start at the origin, so a result that left out its offset would fail. For
    // 418 x 156 the factor is 0.5, giving 209 x 78; half of the spare 78 rows puts the top at 20 +
    // 39 = 59. For 836 x 156 the height is 39, and half of the spare 117 is rounded down to 58, so
    // the top is 78. A thumbnail of 208 x 156 fits and keeps its size.
    const QRect box(10, 20, 209, 156);
    const struct {
        QSize thumbnail;
        QRect placed;
    } cases[] = {
        {{209, 156}, {10, 20, 209, 156}}, {{208, 156}, {10, 20, 208, 156}},
        {{418, 156}, {10, 59, 209, 78}},  {{836, 156}, {10, 78, 209, 39}},
        {{418, 312}, {10, 20, 209, 156}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailDelegate::placeInBox(c.thumbnail, box), c.placed)
            << c.thumbnail.width() << "x" << c.thumbnail.height();
}

} // namespace
} // namespace parvello::test
