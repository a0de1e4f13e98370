/*
 * Works the annotation tools as a user would, with simulated mouse and keys on a real editor
 * window that shows a white picture of 200 by 150. Points are given in picture coordinates, turned
 * into viewport positions and sent as events; the results are then read from the document's
 * annotation list, its undo history, the settings or the saved file. Questions to the user are
 * answered by callbacks, while the real text dialog and the slide editor are driven by timers
 * queued before the call that opens them. The window must be active before keys are sent, or
 * shortcuts do not arrive.
 */
#include "editor/annotate/annotation_settings.h"
#include "editor/annotate/ui/annotate_actions.h"
#include "editor/annotate/ui/annotation_editor.h"
#include "editor/annotate/ui/annotation_text_dialog.h"
#include "editor/editor_actions.h"
#include "editor/editor_window.h"
#include "editor/picture_view.h"
#include "editor_fakes.h"
#include "slide_edit_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace parvello::test {
namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Red{255, 0, 0};

Picture white(int width, int height) {
    Picture picture(width, height);
    picture.fill(White);
    return picture;
}

class AnnotationEditorTest : public ::testing::Test {
protected:
    AnnotationEditorTest() {
        // The style is stored before the window is made, so that the tools start out red and 4
        // wide; many of the expected pixels below rest on these two values.
        AnnotationStyle style;
        style.colour = Red;
        style.width = 4;
        EXPECT_TRUE(writeAnnotationStyle(settings, style).ok());
        window = std::make_unique<EditorWindow>(EditorServices{settings, dialogs, peripherals});
        window->resize(789, 564);
        window->show();
        // Shortcuts go to the active window only.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(writePictureFile(dir / "picture.png", white(200, 150)).ok());
        window->openStartupFile(QString::fromStdString((dir / "picture.png").string()));
        // Takes the place of the text dialog. `answer` is read each time the question comes, so a
        // test can change it between clicks, and `asked` records the text each question started
        // from.
        editor().setTextQuestion([this](const QString& initial) -> std::optional<QString> {
            asked.append(initial);
            return answer;
        });
    }
    AnnotationEditor& editor() { return window->annotations(); }
    AnnotateActions& actions() { return window->annotateActions(); }
    const AnnotationList& annotations() { return window->document().annotations(); }
    QWidget* viewport() { return window->view()->viewport(); }
    // Adds the scaled point to where the picture's corner now lies in the viewport. Zoom is a
    // percentage, so at 400 the point 100,40 lies 400,160 from that corner. Offset, scroll
    // position and zoom are read afresh on each call, so a position worked out before zooming or
    // scrolling must not be reused.
    QPoint onScreen(PointF p) {
        const QPoint origin = window->view()->pictureOffset() - window->view()->scrollPosition();
        const double scale = window->view()->zoom() / 100;
        return origin + QPoint(static_cast<int>(std::lround(p.x * scale)),
                               static_cast<int>(std::lround(p.y * scale)));
    }
    // Goes through the half-way point, so the editor sees a drag in progress before the final
    // position. QTest::mouseMove takes no modifier keys, so Shift arrives only with the press and
    // the release.
    void drag(PointF from, PointF to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(viewport(), Qt::LeftButton, keys, onScreen(from));
        QTest::mouseMove(viewport(), onScreen({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        QTest::mouseMove(viewport(), onScreen(to));
        QTest::mouseRelease(viewport(), Qt::LeftButton, keys, onScreen(to));
    }
    void click(PointF at) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, onScreen(at)); }
    // Keys go to the view itself and mouse events to its viewport, as a scrolling widget receives
    // them.
    void key(Qt::Key key, Qt::KeyboardModifiers keys = {}) {
        QTest::keyClick(window->view(), key, keys);
    }

    TempDir dir;
    IniFile settings{dir / "parvello.ini"};
    FakeEditorDialogs dialogs;
    FakePeripherals peripherals;
    // Declared after the settings, dialogs and peripherals it is given, so it is destroyed before
    // them.
    std::unique_ptr<EditorWindow> window;
    QStringList asked;
    // An empty value stands for a cancelled question.
    std::optional<QString> answer = QStringLiteral("Note");
};

TEST_F(AnnotationEditorTest, EveryToolHasAKeyShownInItsHintAndAnAccessibleButton) {
    // The last entry, with no kind, is the pick tool: it draws nothing and only selects and moves.
    const struct {
        Qt::Key key;
        std::optional<AnnotationKind> kind;
    } tools[] = {{Qt::Key_A, AnnotationKind::Arrow},     {Qt::Key_L, AnnotationKind::Line},
                 {Qt::Key_R, AnnotationKind::Rectangle}, {Qt::Key_E, AnnotationKind::Ellipse},
                 {Qt::Key_P, AnnotationKind::Pen},       {Qt::Key_H, AnnotationKind::Highlighter},
                 {Qt::Key_T, AnnotationKind::Text},      {Qt::Key_N, AnnotationKind::StepMarker},
                 {Qt::Key_X, AnnotationKind::Pixelate},  {Qt::Key_V, std::nullopt}};
    for (const auto& t : tools) {
        QAction* action = actions().toolAction(t.kind);
        ASSERT_NE(action, nullptr);
        const QString letter = QKeySequence(t.key).toString();
        EXPECT_TRUE(action->toolTip().endsWith("(" + letter + ")"))
            << action->toolTip().toStdString();
        key(t.key);
        EXPECT_TRUE(action->isChecked()) << letter.toStdString();
        EXPECT_TRUE(editor().isActive());
        EXPECT_EQ(editor().tool(), t.kind);
        EXPECT_EQ(window->actions().tools->checkedAction(), nullptr)
            << "the view's tools are raised while annotating";
        key(t.key);
        EXPECT_TRUE(action->isChecked()) << "a second press keeps the tool";
    }
    // Choosing the view's selection tool raises the annotation tools.
    window->actions().toolSelect->trigger();
    // The view's tools and the annotation tools are two separate groups, so Qt does not raise one
    // when the other is used; the checks in both directions make sure that only one tool looks
    // pressed.
    EXPECT_EQ(actions().tools->checkedAction(), nullptr);
    EXPECT_FALSE(editor().isActive());

    for (QWidget* w : actions().bar->findChildren<QWidget*>()) {
        // Hidden widgets, those that take no focus and tool bars themselves are passed over, since
        // a keyboard user never lands on them.
        if (!w->isVisibleTo(actions().bar) || w->focusPolicy() == Qt::NoFocus ||
            qobject_cast<QToolBar*>(w))
            continue;
        EXPECT_FALSE(w->accessibleName().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    // At the editor's first size nothing of the bar hides behind its overflow arrow.
    QTest::qWait(20);
    // This is the name Qt gives its own overflow button. It has to be found first, or its being
    // hidden would prove nothing.
    auto* overflow = actions().bar->findChild<QWidget*>("qt_toolbar_ext_button");
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(overflow->isVisible());
}

TEST_F(AnnotationEditorTest, DrawingMovingAndDeletingAreStepsOfTheUndoHistory) {
    key(Qt::Key_A);
    drag({20, 20}, {120, 80});
    ASSERT_EQ(annotations().size(), 1u);
    const Annotation arrow = annotations()[0];
    EXPECT_EQ(arrow.kind, AnnotationKind::Arrow);
    EXPECT_EQ(arrow.points, (std::vector<PointF>{{20, 20}, {120, 80}}));
    EXPECT_EQ(arrow.colour, Red);
    EXPECT_EQ(arrow.width, 4);
    EXPECT_EQ(editor().selected(), 0u) << "what was drawn is picked";
    EXPECT_EQ(window->document().picture(), white(200, 150)) << "still an object";

    // Picked and moved with the pick tool.
    key(Qt::Key_V);
    // The drag starts at 70,50, the middle of the arrow from 20,20 to 120,80, so it takes hold of
    // the shaft and not of an end. Both points move by 10,10.
    drag({70, 50}, {80, 60});
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].points, (std::vector<PointF>{{30, 30}, {130, 90}}));

    key(Qt::Key_Delete);
    EXPECT_TRUE(annotations().empty());
    EXPECT_TRUE(window->actions().Undo1->isEnabled());

    // Three steps are taken back in reverse: the deletion, the move and the drawing. After that
    // nothing is left to undo, so opening the picture was not a step itself.
    window->undo();
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].points[0], (PointF{30, 30}));
    window->undo();
    EXPECT_EQ(annotations()[0].points[0], (PointF{20, 20}));
    window->undo();
    EXPECT_TRUE(annotations().empty());
    EXPECT_FALSE(window->document().canUndo());
    // The first of these brings back the arrow where it was drawn and the second moves it to
    // 30,30.
    window->redo();
    window->redo();
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].points[0], (PointF{30, 30}));
    window->redo();
    EXPECT_TRUE(annotations().empty());
}

TEST_F(AnnotationEditorTest, ShiftAndEscapeWhileDrawing) {
    key(Qt::Key_L);
    // The line rises only 6 over a length of 100, so Shift straightens it to horizontal and its
    // end becomes 110,10.
    drag({10, 10}, {110, 16}, Qt::ShiftModifier);
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].points[1], (PointF{110, 10}));
    key(Qt::Key_R);
    // The dragged box is 40 by 20. Shift makes it a square on the longer side, so the far corner
    // lands on 50,50.
    drag({10, 10}, {50, 30}, Qt::ShiftModifier);
    ASSERT_EQ(annotations().size(), 2u);
    EXPECT_EQ(annotations()[1].points[1], (PointF{50, 50}));

    // Escape in the middle of a drag ends it without a trace.
    key(Qt::Key_E);
    // The press and the move are sent singly because Escape has to come while the button is still
    // down.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, onScreen({100, 100}));
    QTest::mouseMove(viewport(), onScreen({150, 130}));
    EXPECT_TRUE(editor().isDragging());
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor().isDragging());
    // The button comes up after the drag has been dropped, and that late release must not add the
    // ellipse after all.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, onScreen({150, 130}));
    EXPECT_EQ(annotations().size(), 2u);
    // A click without a drag leaves nothing either.
    click({60, 60});
    EXPECT_EQ(annotations().size(), 2u);
}

TEST_F(AnnotationEditorTest, ResizingByAHandle) {
    key(Qt::Key_R);
    drag({20, 20}, {60, 50});
    key(Qt::Key_V);
    click({20, 35}); // the left edge picks it
    ASSERT_EQ(editor().selected(), 0u);
    // Starts exactly on the lower right corner, where the selected rectangle has a handle. Only
    // that corner follows the mouse and 20,20 stays put. The undo after it shows that the whole
    // drag is a single step.
    drag({60, 50}, {90, 70});
    EXPECT_EQ(annotations()[0].points, (std::vector<PointF>{{20, 20}, {90, 70}}));
    window->undo();
    EXPECT_EQ(annotations()[0].points, (std::vector<PointF>{{20, 20}, {60, 50}}));
}

TEST_F(AnnotationEditorTest, TextsStepNumbersAndStyleChanges) {
    key(Qt::Key_T);
    click({30, 40});
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].text, "Note");
    EXPECT_GT(annotations()[0].textWidth, 10);
    // A click on the text asks for it again, starting from what it says.
    answer = QStringLiteral("Changed");
    // This point lies within the text placed at 30,40, so the click edits that text and does not
    // add a second one.
    click({35, 45});
    EXPECT_EQ(asked, (QStringList{QString(), QStringLiteral("Note")}));
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].text, "Changed");
    // Cancelled: no text, no step.
    answer.reset();
    click({150, 120});
    EXPECT_EQ(annotations().size(), 1u);

    key(Qt::Key_N);
    click({100, 100});
    click({130, 100});
    ASSERT_EQ(annotations().size(), 3u);
    EXPECT_EQ(annotations()[1].number, 1);
    EXPECT_EQ(annotations()[2].number, 2);

    // The picked marker takes a new colour and size in one step each; the settings keep them.
    ASSERT_EQ(editor().selected(), 2u);
    // Replaces the colour dialog and checks on the way that it would open with the marker's
    // present colour.
    actions().setColourQuestion([](Rgb current) -> std::optional<Rgb> {
        EXPECT_EQ(current, Red);
        return Rgb{0, 0, 255};
    });
    actions().colour->trigger();
    actions().fontSize->setValue(30);
    EXPECT_EQ(annotations()[2].colour, (Rgb{0, 0, 255}));
    EXPECT_EQ(annotations()[2].fontSize, 30);
    // The marker that is not selected keeps the size it was made with.
    EXPECT_EQ(annotations()[1].fontSize, AnnotationStyle().fontSize);
    EXPECT_EQ(readAnnotationStyle(settings).fontSize, 30);
    EXPECT_EQ(readAnnotationStyle(settings).colour, (Rgb{0, 0, 255}));
    // A text box means nothing to a marker: no change and no step, so the undo below still
    // takes back the size.
    const AnnotationList before = annotations();
    // Triggered twice, so the button also ends as it began.
    actions().textBox->trigger();
    actions().textBox->trigger();
    EXPECT_EQ(annotations(), before);
    window->undo();
    EXPECT_EQ(annotations()[2].fontSize, AnnotationStyle().fontSize);
    // Only the size went back. The colour was a step of its own and is still blue.
    EXPECT_EQ(annotations()[2].colour, (Rgb{0, 0, 255}));

    // Bring forward puts the first marker over the second.
    editor().select(1);
    actions().bringForward->trigger();
    // The marker numbered 1 has moved from index 1 to index 2; a later index is drawn on top.
    EXPECT_EQ(annotations()[2].number, 1);

    // Flattened: numbering goes on after the markers drawn into the picture.
    actions().flatten->trigger();
    EXPECT_TRUE(annotations().empty());
    EXPECT_NE(window->document().picture(), white(200, 150));
    click({160, 40});
    // The list was emptied by flattening, so the next number cannot come from counting the markers
    // in it.
    EXPECT_EQ(annotations().back().number, 3);
}

TEST_F(AnnotationEditorTest, SavingWritesTheAnnotationsIntoTheFile) {
    key(Qt::Key_R);
    drag({40, 40}, {160, 110});
    const auto saved = dir / "saved.png";
    dialogs.saveName = QString::fromStdString(saved.string());
    ASSERT_TRUE(window->saveAs());
    EXPECT_TRUE(annotations().empty()) << "saving draws the annotations in";
    EXPECT_FALSE(window->document().hasUnsavedChanges());
    auto file = readPictureFile(saved);
    ASSERT_TRUE(file.ok());
    // The left edge at x = 40 is 4 wide and covers columns 38 to 41, so this pixel is solid red,
    // while 100,75 lies in the hollow middle.
    EXPECT_EQ(file->pixel(40, 75), Red);
    EXPECT_EQ(file->pixel(100, 75), White);
    // Undo brings the objects back, and the picture is changed against the file again.
    window->undo();
    // Saving drew the rectangle in as a step of its own, so one undo returns the object.
    EXPECT_EQ(annotations().size(), 1u);
    EXPECT_TRUE(window->document().hasUnsavedChanges());

    // Copying and printing take the annotations without drawing them in.
    window->copy();
    EXPECT_EQ(annotations().size(), 1u);
    window->actions().Print1->trigger();
    EXPECT_EQ(peripherals.printedWidths.size(), 1u);
}

TEST_F(AnnotationEditorTest, APictureCommandActsOnTheAnnotationsToo) {
    key(Qt::Key_R);
    drag({40, 40}, {160, 110});
    window->actions().Negative1->trigger();
    EXPECT_TRUE(annotations().empty());
    const Picture& picture = window->document().picture();
    // Red turns into 0,255,255 and white into black. A frame left as an object would still be red,
    // so this colour shows that it was drawn in before the command ran.
    EXPECT_EQ(picture.pixel(40, 75), (Rgb{0, 255, 255})) << "the frame was lost, not negated";
    EXPECT_EQ(picture.pixel(100, 75), (Rgb{0, 0, 0}));
    // One Undo gives back the picture and the frame as an object.
    window->undo();
    // Drawing in and negating count as one step; were they two, the first undo would leave the red
    // frame in the picture and the list empty.
    EXPECT_EQ(annotations().size(), 1u);
    EXPECT_EQ(window->document().picture().pixel(40, 75), White);
}

TEST_F(AnnotationEditorTest, TheViewDrawsAnnotationsSharpAtAnyZoom) {
    // A small picture is drawn from a layer at the zoom; a large one zoomed far in, directly.
    for (const int side : {200, 2400}) {
        ASSERT_TRUE(writePictureFile(dir / "zoomed.png", white(side, side * 3 / 4)).ok());
        window->openStartupFile(QString::fromStdString((dir / "zoomed.png").string()));
        window->view()->setZoom(100);
        key(Qt::Key_L);
        drag({50, 40}, {150, 40}); // 4 wide, from the settings
        ASSERT_EQ(annotations().size(), 1u) << side;
        key(Qt::Key_V);
        key(Qt::Key_Escape); // no handles over the line
        window->view()->setZoom(400);
        // Aims to bring the point 100,40, which is 400,160 at this zoom, to 300,200 in the
        // viewport. Should the view limit the scrolling, the test still holds, because onScreen
        // reads the position really reached.
        window->view()->setScrollPosition(QPoint(100 * 4 - 300, 40 * 4 - 200));
        const QImage shown = viewport()->grab().toImage();
        const QPoint middle = onScreen({100, 40});
        // Reads the grabbed image `dy` screen rows below the middle of the line. The 16 rows of
        // the line run from -8 to 7, so -7 to 6 must be solid, -10 and 9 must be white, and the
        // rows beside each edge are not probed.
        const auto at = [&](int dy) { return QColor(shown.pixel(middle.x(), middle.y() + dy)); };
        // 4 picture pixels wide are 16 on screen: solid within, white beyond, a thin edge.
        for (const int dy : {-7, -3, 0, 3, 6})
            EXPECT_EQ(at(dy), QColor(Qt::red)) << side << " " << dy;
        for (const int dy : {-10, 9})
            EXPECT_EQ(at(dy), QColor(Qt::white)) << side << " " << dy;
    }
}

// Runs `keys` in the text dialog once it is open; a dialog the keys did not close fails the test
// and is closed, so nothing waits for ever.
void inTextDialog(QWidget* parent, const std::function<void(QPlainTextEdit*)>& keys) {
    // Asking for the text blocks until the dialog closes, so the timer is started first and fires
    // inside the dialog's own event loop. `keys` is copied into the lambda because the function
    // object passed in may be gone by then.
    QTimer::singleShot(0, parent, [keys] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* edit = dialog->findChild<QPlainTextEdit*>();
        // If the dialog had no text field, no keys would run and the check below would report it
        // as left open.
        if (edit)
            keys(edit);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the keys left the dialog open";
            dialog->reject();
        }
    });
}

TEST_F(AnnotationEditorTest, TheTextDialogWorksFromTheKeyboard) {
    const auto typeLines = [](QPlainTextEdit* edit) {
        // The old text starts selected, so Ctrl+End first moves to its end and drops the
        // selection; otherwise the first key would replace it.
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("c"));
    };
    // Return makes lines; Tab leaves the text for the OK button.
    inTextDialog(window.get(), [&](QPlainTextEdit* edit) {
        typeLines(edit);
        QTest::keyClick(edit, Qt::Key_Tab);
        // Space goes to whatever has focus after the Tab, so this works only if Tab left the text
        // and reached the OK button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    EXPECT_EQ(askAnnotationText(window.get(), QStringLiteral("Old")), QStringLiteral("Old\nab\nc"));
    inTextDialog(window.get(), [&](QPlainTextEdit* edit) {
        typeLines(edit);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    // Cancelling gives no value at all, even though the text had been changed.
    EXPECT_EQ(askAnnotationText(window.get(), QStringLiteral("Old")), std::nullopt);
    // Ctrl+Return takes the text at once; the old text starts selected, so typing replaces it.
    inTextDialog(window.get(), [](QPlainTextEdit* edit) {
        QTest::keyClicks(edit, QStringLiteral("New"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(askAnnotationText(window.get(), QStringLiteral("Old")), QStringLiteral("New"));
}

class AnnotatedSlideTest : public SlideEditTest {};

TEST_F(AnnotatedSlideTest, TheSlideGetsTheAnnotationsDrawnIn) {
    window.addFiles({writePicture("slide.png", 400, 300, 80)});
    ASSERT_EQ(window.model().count(), 1);
    // viewCurrentSlide comes back once the editor has closed, so the drawing is queued beforehand
    // and ends with closing the editor.
    QTimer::singleShot(0, &editor, [this] {
        EXPECT_TRUE(editor.document().annotations().empty());
        // A rectangle 20 wide drawn with the tool.
        editor.annotations().setWidth(20);
        editor.annotations().setColour(Red);
        QApplication::setActiveWindow(&editor);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        QTest::keyClick(editor.view(), Qt::Key_R);
        QWidget* viewport = editor.view()->viewport();
        const QPoint origin = editor.view()->pictureOffset() - editor.view()->scrollPosition();
        // The points are added to the origin unscaled, which holds only while the editor shows the
        // picture at 100 %.
        QTest::mousePress(viewport, Qt::LeftButton, {}, origin + QPoint(100, 60));
        QTest::mouseMove(viewport, origin + QPoint(200, 150));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, origin + QPoint(300, 240));
        EXPECT_EQ(editor.document().annotations().size(), 1u);
        editor.close();
    });
    window.viewCurrentSlide();
    EXPECT_TRUE(window.model().isModified());
    auto full = window.model().presentation().picture(0);
    ASSERT_TRUE(full.ok());
    // The left edge at x = 100 is 20 wide and covers columns 90 to 109, so this pixel lies well
    // inside the frame. The next one, in its middle, must still equal the original picture.
    EXPECT_EQ((*full)->pixel(100, 150), Red);
    EXPECT_EQ((*full)->pixel(200, 150), colouredPicture(400, 300, 80).pixel(200, 150));
    // The thumbnail is made from the picture written back: the frame shows in it too.
    const Picture thumbnail = window.model().presentation().thumbnail(0);
    int reddish = 0;
    for (int y = 0; y < thumbnail.height(); ++y)
        for (int x = 0; x < thumbnail.width(); ++x) {
            const Rgb c = thumbnail.pixel(x, y);
            // Shrinking mixes the frame with its surroundings, so strongly red pixels are counted
            // and no exact colour is asked for.
            reddish += c.r > 200 && c.g < 60 && c.b < 60 ? 1 : 0;
        }
    EXPECT_GT(reddish, 100);
}

} // namespace
} // namespace parvello::test
