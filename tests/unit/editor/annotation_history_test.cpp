/*
 * Checks how PictureDocument keeps annotations as objects beside the pixels, and how the
 * annotation style survives in a settings file. Changes to the list and changes to the picture
 * share one undo history. A picture command first draws the annotations into the pixels through
 * the flattener the document was given, then empties the list, all as a single step. The tests
 * supply a flattener that paints one pixel per annotation, so a pixel lookup tells whether an
 * annotation is still an object or already part of the picture.
 */
#include "editor/annotate/annotation_settings.h"
#include "editor/core/picture_document.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Green{0, 200, 0};

// Two calls with the same y give equal annotations, so lists can be compared as a whole. The y is
// also the row that markRows paints.
Annotation line(double y) {
    Annotation a;
    a.kind = AnnotationKind::Line;
    a.points = {{0, y}, {9, y}};
    return a;
}

// Marks the first pixel of every annotation's row in green: enough to see what was drawn.
void markRows(Picture& picture, const AnnotationList& list) {
    for (const Annotation& a : list)
        picture.setPixel(0, static_cast<int>(a.points[0].y), Green);
}

Picture white(int width, int height) {
    Picture picture(width, height);
    picture.fill(White);
    return picture;
}

TEST(AnnotationHistory, EveryAnnotationChangeIsOneStepBackAndForth) {
    PictureDocument doc;
    doc.setFlattener(markRows);
    doc.load(white(10, 10));
    ASSERT_TRUE(doc.changeAnnotations({line(1)}).ok());
    ASSERT_TRUE(doc.changeAnnotations({line(1), line(2)}).ok());
    EXPECT_TRUE(doc.isChangedSinceLoad());
    // An equal list is no change and no step.
    ASSERT_TRUE(doc.changeAnnotations({line(1), line(2)}).ok());

    // Two undos reach the empty list; had the equal list been stored as a step, a third would be
    // needed.
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.annotations(), AnnotationList{line(1)});
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_TRUE(doc.annotations().empty());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.isChangedSinceLoad());
    ASSERT_TRUE(doc.redo().ok());
    ASSERT_TRUE(doc.redo().ok());
    EXPECT_EQ(doc.annotations(), (AnnotationList{line(1), line(2)}));
    EXPECT_EQ(doc.picture(), white(10, 10)) << "annotations alone leave the pixels";
}

TEST(AnnotationHistory, FlatteningAndPictureCommandsDrawTheAnnotationsInOneStep) {
    PictureDocument doc;
    doc.setFlattener(markRows);
    doc.load(white(10, 10));
    ASSERT_TRUE(doc.changeAnnotations({line(3)}).ok());
    // Asking for the flattened picture draws on a copy: the document's own pixel in the next line
    // is still white.
    EXPECT_EQ(doc.flattenedPicture().pixel(0, 3), Green);
    EXPECT_EQ(doc.picture().pixel(0, 3), White);
    EXPECT_EQ(doc.copy(std::nullopt).pixel(0, 3), Green) << "the clipboard gets what is shown";

    ASSERT_TRUE(doc.flattenAnnotations().ok());
    EXPECT_TRUE(doc.annotations().empty());
    EXPECT_EQ(doc.picture().pixel(0, 3), Green);
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.annotations(), AnnotationList{line(3)});
    EXPECT_EQ(doc.picture().pixel(0, 3), White);

    // A crop works on what the user saw, and one undo brings the objects back.
    ASSERT_TRUE(doc.crop(PixelRect{0, 2, 5, 5}).ok());
    EXPECT_TRUE(doc.annotations().empty());
    // The crop starts at row 2, so the green pixel of row 3 is now in row 1.
    EXPECT_EQ(doc.picture().pixel(0, 1), Green);
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.picture().width(), 10);
    EXPECT_EQ(doc.annotations(), AnnotationList{line(3)});
    ASSERT_TRUE(doc.redo().ok());
    EXPECT_EQ(doc.picture().width(), 5);
    EXPECT_TRUE(doc.annotations().empty());

    // A cut takes the annotations with the part it cuts out.
    ASSERT_TRUE(doc.undo().ok());
    auto part = doc.cut(PixelRect{0, 3, 2, 1});
    ASSERT_TRUE(part.ok());
    ASSERT_TRUE(part->has_value());
    // The first star opens the Result and the second the optional inside it. The cut starts at row
    // 3, so the line's pixel is at the part's corner.
    EXPECT_EQ((**part).pixel(0, 0), Green);
}

TEST(AnnotationHistory, StepsMixedWithPictureStepsKeepTheLimit) {
    PictureDocument doc;
    doc.setFlattener(markRows);
    doc.load(white(6, 6));
    // Four steps more than the history holds, so the oldest four must fall out. Every third one
    // changes pixels; from i = 3 on it also draws the current line in and empties the list, so it
    // is a real change even when pixel (5, 5) already has its colour.
    for (int i = 0; i < UndoHistory::DefaultLimit + 4; ++i) {
        if (i % 3 == 0)
            ASSERT_TRUE(doc.apply([](Picture& p) { p.setPixel(5, 5, Rgb{1, 2, 3}); }).ok());
        else
            ASSERT_TRUE(doc.changeAnnotations({line(i % 6)}).ok());
    }
    int undone = 0;
    while (doc.canUndo()) {
        ASSERT_TRUE(doc.undo().ok());
        ++undone;
    }
    EXPECT_EQ(undone, UndoHistory::DefaultLimit);
    while (doc.canRedo())
        ASSERT_TRUE(doc.redo().ok());
    // The last step (i = 23) set its line; the picture step of i = 21 drew in the line of i = 20.
    EXPECT_EQ(doc.annotations(), AnnotationList{line(23 % 6)});
    // Row 20 % 6 = 2. These fixed numbers hold for a DefaultLimit of 20 and have to change with
    // it.
    EXPECT_EQ(doc.picture().pixel(0, 20 % 6), Green);
}

TEST(AnnotationHistory, LoadingAPictureForgetsTheAnnotations) {
    PictureDocument doc;
    doc.setFlattener(markRows);
    // Made before the first load, so there is a list and an undo step for the load to discard.
    ASSERT_TRUE(doc.changeAnnotations({line(0)}).ok());
    doc.load(white(4, 4));
    EXPECT_TRUE(doc.annotations().empty());
    EXPECT_FALSE(doc.canUndo());
}

TEST(AnnotationStyleSettings, KeptInTheSettingsFile) {
    TempDir dir;
    IniFile settings(dir / "parvello.ini");
    EXPECT_EQ(readAnnotationStyle(settings), AnnotationStyle()) << "defaults before any write";
    AnnotationStyle style;
    style.colour = {10, 20, 30};
    style.width = 7;
    style.fontFamily = "DejaVu Serif";
    style.fontSize = 33;
    style.textBox = true;
    ASSERT_TRUE(writeAnnotationStyle(settings, style).ok());
    EXPECT_EQ(readAnnotationStyle(settings), style);
    // The colour is stored as hex with blue first: 30, 20, 10 become 1E, 14, 0A after a leading
    // 00.
    EXPECT_EQ(settings.readString("Annotate", "Colour", ""), "$001E140A");
    // Values out of range read as the defaults.
    ASSERT_TRUE(settings.writeString("Annotate", "Width", "0").ok());
    ASSERT_TRUE(settings.writeString("Annotate", "FontSize", "5000").ok());
    EXPECT_EQ(readAnnotationStyle(settings).width, AnnotationStyle().width);
    EXPECT_EQ(readAnnotationStyle(settings).fontSize, AnnotationStyle().fontSize);
}

} // namespace
} // namespace parvello::test
