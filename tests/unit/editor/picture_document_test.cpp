/*
 * Runs the edit commands of a picture document and checks how its picture, its undo steps and its
 * changed and unsaved flags move together. Each test loads a picture first, which sets the state
 * that later checks refer back to, then requires each edit to report success before comparing
 * pixels or whole pictures. Edits replace the document's picture, so the tests keep their own
 * copies of earlier states to compare with after undo and redo.
 */
#include "editor/core/picture_document.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};

Picture filled(int width, int height, Rgb colour) {
    Picture picture(width, height);
    picture.fill(colour);
    return picture;
}

// A picture whose every pixel is different, so a wrong offset shows.
Picture numbered(int width, int height) {
    // Red holds x and green holds y, so a pixel tells where it came from: (5, 4) is {5, 4, 7}. The
    // casts wrap at 256, so pixels stay distinct only up to 256 on a side.
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
    return picture;
}

TEST(PictureDocument, UndoAndRedoWalkThroughEveryStep) {
    PictureDocument doc;
    doc.load(numbered(40, 30));
    // Copies, not references, are needed here: the document's own picture changes with the next
    // command.
    const Picture original = doc.picture();
    ASSERT_TRUE(doc.crop(PixelRect{10, 5, 20, 10}).ok());
    const Picture cropped = doc.picture();
    ASSERT_TRUE(doc.paste(filled(3, 3, Red)).ok());
    EXPECT_EQ(doc.picture(), filled(3, 3, Red));

    // The first undo behaves as a one-step undo: back to the picture after the first change.
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.picture(), cropped);
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.picture(), original);
    EXPECT_FALSE(doc.canUndo());
    ASSERT_TRUE(doc.undo().ok()); // nothing left: no change
    EXPECT_EQ(doc.picture(), original);

    ASSERT_TRUE(doc.redo().ok());
    EXPECT_EQ(doc.picture(), cropped);
    ASSERT_TRUE(doc.redo().ok());
    EXPECT_EQ(doc.picture(), filled(3, 3, Red));
    EXPECT_FALSE(doc.canRedo());

    // A new change after undoing forgets the steps that were undone.
    ASSERT_TRUE(doc.undo().ok());
    // The undo just before left one step to redo, so the check below fails unless this edit drops
    // it.
    ASSERT_TRUE(doc.pasteAt(filled(2, 2, Blue), 0, 0).ok());
    EXPECT_FALSE(doc.canRedo());
}

TEST(PictureDocument, HistoryKeepsOnlyTheNewestSteps) {
    PictureDocument doc;
    doc.load(filled(4, 4, White));
    // Each paste records the picture it replaces: first the white one, then reds 0, 1, 2 and so
    // on. With five more pastes than the limit, the white picture and reds 0 to 3 fall out, so
    // undoing to the end stops at red 4.
    for (int i = 0; i < UndoHistory::DefaultLimit + 5; ++i)
        ASSERT_TRUE(doc.paste(filled(4, 4, Rgb{static_cast<std::uint8_t>(i), 0, 0})).ok());
    int undone = 0;
    while (doc.canUndo()) {
        ASSERT_TRUE(doc.undo().ok());
        ++undone;
    }
    EXPECT_EQ(undone, UndoHistory::DefaultLimit);
    EXPECT_EQ(doc.picture().pixel(0, 0), (Rgb{4, 0, 0}));
}

TEST(PictureDocument, ALoadedPictureStartsWithoutHistoryAndUnchanged) {
    PictureDocument doc;
    doc.load(filled(5, 5, Red));
    ASSERT_TRUE(doc.paste(filled(2, 2, Blue)).ok());
    // Another picture comes in (a slide, a file): nothing of the last one can be undone into it.
    doc.load(filled(6, 6, White));
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.isChangedSinceLoad());
    EXPECT_FALSE(doc.hasUnsavedChanges());
    // Undo with an empty history reports success and leaves the picture alone, so callers need not
    // ask canUndo() first.
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.picture(), filled(6, 6, White));
}

TEST(PictureDocument, CountsAsChangedOnlyAwayFromTheLoadedState) {
    PictureDocument doc;
    doc.load(filled(5, 5, Red));
    ASSERT_TRUE(doc.cut(std::nullopt).ok()); // nothing selected: nothing happens
    ASSERT_TRUE(doc.crop(std::nullopt).ok());
    EXPECT_FALSE(doc.isChangedSinceLoad());
    EXPECT_FALSE(doc.canUndo());

    ASSERT_TRUE(doc.paste(filled(2, 2, Blue)).ok());
    EXPECT_TRUE(doc.isChangedSinceLoad());
    EXPECT_TRUE(doc.hasUnsavedChanges());
    doc.markSaved();
    EXPECT_FALSE(doc.hasUnsavedChanges());
    // The saved state is the pasted one, so going back to the loaded picture counts as unsaved
    // although it is unchanged since the load. Redo returns to the saved state and clears the flag
    // without another save.
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_FALSE(doc.isChangedSinceLoad());
    EXPECT_TRUE(doc.hasUnsavedChanges());
    ASSERT_TRUE(doc.redo().ok());
    EXPECT_FALSE(doc.hasUnsavedChanges());
}

TEST(PictureDocument, ClipboardCommandsWorkOnTheSelection) {
    PictureDocument doc;
    doc.load(numbered(10, 8));
    const PixelRect selection{2, 3, 4, 2};
    EXPECT_EQ(doc.copy(selection).width(), 4);
    EXPECT_EQ(doc.copy(selection).pixel(0, 0), (Rgb{2, 3, 7}));
    EXPECT_EQ(doc.copy(std::nullopt), numbered(10, 8));

    // The result has two layers: whether the command worked, and whether there was anything to
    // cut. The selection covers x 2 to 5 and y 3 to 4, so pixel (3, 1) of the part is (5, 4) of
    // the picture, its last pixel, and (6, 4) is the first one outside.
    auto part = doc.cut(selection);
    ASSERT_TRUE(part.ok());
    ASSERT_TRUE(part->has_value());
    EXPECT_EQ((*part)->pixel(3, 1), (Rgb{5, 4, 7}));
    EXPECT_EQ(doc.picture().pixel(2, 3), White);
    EXPECT_EQ(doc.picture().pixel(5, 4), White);
    EXPECT_EQ(doc.picture().pixel(6, 4), (Rgb{6, 4, 7}));
    EXPECT_TRUE(doc.canUndo());

    // Stretched into the selection: a 1 x 1 red picture fills it.
    ASSERT_TRUE(doc.pasteToRect(filled(1, 1, Red), PixelRect{0, 0, 3, 2}).ok());
    EXPECT_EQ(doc.picture().pixel(2, 1), Red);
    EXPECT_EQ(doc.picture().pixel(3, 1), (Rgb{3, 1, 7}));
    // Without a selection it replaces the whole picture.
    ASSERT_TRUE(doc.pasteToRect(filled(2, 2, Blue), std::nullopt).ok());
    EXPECT_EQ(doc.picture(), filled(2, 2, Blue));

    // At a point, unscaled and cut at the edges.
    doc.load(filled(4, 4, White));
    // Only 2 x 2 of the 3 x 3 picture fits from (2, 2) on; the rest is dropped and the document
    // does not grow.
    ASSERT_TRUE(doc.pasteAt(filled(3, 3, Red), 2, 2).ok());
    EXPECT_EQ(doc.picture().pixel(3, 3), Red);
    EXPECT_EQ(doc.picture().pixel(1, 1), White);
    EXPECT_EQ(doc.picture().width(), 4);
}

TEST(PictureDocument, CropKeepsTheSelectionCutToThePicture) {
    PictureDocument doc;
    doc.load(numbered(10, 8));
    // The rectangle reaches to 106 and 105, but the picture ends at 10 and 8, which leaves 10 - 6
    // = 4 columns and 8 - 5 = 3 rows.
    ASSERT_TRUE(doc.crop(PixelRect{6, 5, 100, 100}).ok());
    EXPECT_EQ(doc.picture().width(), 4);
    EXPECT_EQ(doc.picture().height(), 3);
    EXPECT_EQ(doc.picture().pixel(0, 0), (Rgb{6, 5, 7}));
}

TEST(PictureDocument, NewCanvasIs300SquareWithoutAnUndoStep) {
    PictureDocument doc;
    doc.load(filled(500, 100, Red));
    doc.makeNewCanvas();
    EXPECT_EQ(doc.picture().width(), 300);
    EXPECT_EQ(doc.picture().height(), 300);
    // Row 50 lies within the old picture's 100 rows and stays red up to the new right edge; row
    // 150 lies below them and is white.
    EXPECT_EQ(doc.picture().pixel(299, 50), Red);
    EXPECT_EQ(doc.picture().pixel(10, 150), White);
    EXPECT_FALSE(doc.canUndo());
}

TEST(PictureDocument, BlackAndWhitePicturesStayBlackAndWhiteThroughUndo) {
    PictureDocument doc;
    // At 17 pixels wide, a row of single bits does not end on a whole byte.
    Picture mono(17, 9, PixelFormat::Mono1);
    mono.setBit(3, 4, true);
    doc.load(mono);
    ASSERT_TRUE(doc.cut(PixelRect{0, 0, 2, 2}).ok());
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(doc.picture(), mono);
}

} // namespace
} // namespace parvello::test
