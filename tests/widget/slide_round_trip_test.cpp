/*
 * The tests open a slide in a real editor window, change it there, and check what comes back into
 * the designer when the editor closes. The work for the editor is queued on a timer before the
 * slide is opened, because opening returns after the editor has closed. Checks inside that work
 * see both windows during the edit; checks after it see the result. A changed picture replaces the
 * slide's picture, size and thumbnail, while an unchanged one leaves the slide and the modified
 * flag alone.
 */
#include "editor/picture_view.h"
#include "slide_edit_fixture.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>

namespace parvello::test {
namespace {

class SlideRoundTripTest : public SlideEditTest {};

TEST_F(SlideRoundTripTest, ACroppedPictureReplacesTheSlideAndItsThumbnail) {
    addSlide(400, 300);
    // Turned off first, so that finding it on afterwards shows that the new picture was written
    // back.
    window.model().editSlide(0, [](trslide& s) { s.centred = 0; });
    bool lockedMeanwhile = false;
    viewSlide([&] {
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.view()->zoom(), 100);
        EXPECT_EQ(editor.document().picture().width(), 400);
        EXPECT_FALSE(editor.document().canUndo()) << "a slide edit starts without an undo step";
        lockedMeanwhile = window.isBusy();
        // Left, top, width and height: the slide becomes 100 x 50, and its first pixel is the old
        // one at 10, 20.
        editor.view()->setSelection(PixelRect{10, 20, 100, 50});
        editor.crop();
    });
    EXPECT_TRUE(lockedMeanwhile) << "captures and list commands wait for the slide edit";
    EXPECT_FALSE(window.isBusy());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(slide().width, 100);
    EXPECT_EQ(slide().height, 50);
    EXPECT_EQ(slide().centred, 1);
    EXPECT_EQ(slide().label, "slide.png");
    EXPECT_TRUE(window.model().isModified());
    auto full = window.model().presentation().picture(0);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ((*full)->width(), 100);
    EXPECT_EQ((*full)->pixel(0, 0), colouredPicture(400, 300, 80).pixel(10, 20));
    // A picture smaller than the thumbnail box sits unscaled in its middle.
    const Picture thumbnail = window.model().presentation().thumbnail(0);
    EXPECT_EQ(thumbnail.width(), 209);
    EXPECT_EQ(thumbnail.height(), 156);
    // The margins are (209 - 100) / 2 = 54 and (156 - 50) / 2 = 53, both rounded down. This is the
    // picture's first pixel, and the one diagonally before it is background.
    EXPECT_EQ(thumbnail.pixel(54, 53), (*full)->pixel(0, 0));
    EXPECT_NE(thumbnail.pixel(53, 52), (*full)->pixel(0, 0));
}

TEST_F(SlideRoundTripTest, AnUntouchedSlideIsNotWrittenBack) {
    addSlide(60, 40);
    // Changes made in the editor before stay behind: Undo at the start of a slide edit does
    // nothing, and closing writes nothing back.
    viewSlide([&] { editor.undo(); });
    // Writing back would turn this on again, so a zero at the end shows that nothing was written.
    window.model().editSlide(0, [](trslide& s) { s.centred = 0; });
    window.model().setModified(false);
    viewSlide([&] {
        editor.undo();
        EXPECT_EQ(editor.document().picture(), colouredPicture(60, 40, 80));
    });
    EXPECT_EQ(slide().centred, 0);
    EXPECT_FALSE(window.model().isModified());

    // A change undone again counts as no change.
    viewSlide([&] {
        editor.view()->setSelection(PixelRect{0, 0, 10, 10});
        // Cutting changes the picture and the undo restores it, so having been edited is not
        // enough to cause a write.
        editor.cut();
        editor.undo();
    });
    EXPECT_EQ(slide().centred, 0);
    EXPECT_FALSE(window.model().isModified());
}

TEST_F(SlideRoundTripTest, OpeningAnotherFileReplacesTheSlidePicture) {
    addSlide(60, 40);
    editorDialogs.openName = writePicture("other.png", 90, 70, 200);
    // Counts runs of the work below, which itself asks for the slide again while it is open.
    int editsStarted = 0;
    viewSlide([&] {
        ++editsStarted;
        // A second request while the slide is open starts no second edit.
        window.viewCurrentSlide();
        editor.open();
    });
    EXPECT_EQ(editsStarted, 1);
    EXPECT_EQ(editorDialogs.saveChangesAsked, 0) << "a slide edit asks nothing about saving";
    // Size and picture come from the opened file, but the slide keeps its own label.
    EXPECT_EQ(slide().width, 90);
    EXPECT_EQ(slide().height, 70);
    EXPECT_EQ(slide().label, "slide.png");
}

TEST_F(SlideRoundTripTest, WithoutACurrentSlideNothingOpens) {
    bool shown = false;
    QTimer::singleShot(0, &editor, [&] { shown = editor.isVisible(); });
    window.viewCurrentSlide();
    // Lets the queued check run while the variable it refers to still exists. Without this it
    // might not run at all and the test would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(editor.isVisible());
}

} // namespace
} // namespace parvello::test
