// Saving a show as a video or an animated GIF from the designer's save dialog.

#include "designer/qt_designer_dialogs.h"
#include "designer_fixture.h"

#include <QCheckBox>
#include <gif_lib.h>

namespace parvello::test {
namespace {

using VideoSave = DesignerTest;

// Saves shows as MP4, WebM and GIF through the designer's save command and checks the files, the
// errors reported and that the presentation still counts as modified. The tests set the file name
// the fake dialog answers with, then call savePresentation(), which returns false even when an
// export succeeds. GIFs are read back with giflib through readGif(), so their size and frame count
// come from the written file.
struct GifScreen {
    int width = 0, height = 0, frames = 0;
};

GifScreen readGif(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    // Opening reads only the header; DGifSlurp reads the images, without which ImageCount would
    // not be the total. A failure is recorded without stopping the test, and the zeros returned
    // then fail the caller's comparisons too.
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "not a GIF: " << path;
        if (gif)
            DGifCloseFile(gif, &error);
        return {};
    }
    // Copied before closing, because DGifCloseFile frees the structure.
    const GifScreen screen{gif->SWidth, gif->SHeight, gif->ImageCount};
    DGifCloseFile(gif, &error);
    return screen;
}

TEST_F(VideoSave, TheVideoFiltersWriteExportsAndLeaveThePresentationUnsaved) {
    const QStringList filters = QtDesignerDialogs::saveFilters();
    ASSERT_EQ(filters.size(), 7);
    EXPECT_EQ(filters[4], "Video (*.mp4)");
    EXPECT_EQ(filters[5], "WebM Video (*.webm)");
    EXPECT_EQ(filters[6], "Animated GIF (*.gif)");

    addSlides(2);
    for (const char* name : {"show.mp4", "show.webm", "show.gif"}) {
        dialogs.saveName = QString::fromStdString((dir / name).string());
        EXPECT_FALSE(designer().savePresentation()) << "a video is no saved presentation";
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
        EXPECT_TRUE(model().isModified());
        // The size check rules out an empty or barely started file.
        EXPECT_GT(std::filesystem::file_size(dir / name), 100u) << name;
    }
    // Two slides 41 and 42 pixels wide, 30 high, labelled with their file names.
    const GifScreen captioned = readGif(dir / "show.gif");
    // The screen takes the widest slide, 42 out of 41 and 42. The caption adds 37 to the picture
    // height of 30, giving 67; with captions off below, the height is 30 again.
    EXPECT_EQ(captioned.width, 42);
    EXPECT_EQ(captioned.height, 30 + 37);
    EXPECT_EQ(captioned.frames, 2);

    auto* captions = child<QCheckBox>("cbxcaptions");
    ASSERT_TRUE(captions->isChecked()) << "captions are on by default";
    captions->setChecked(false);
    dialogs.saveName = QString::fromStdString((dir / "plain.gif").string());
    designer().savePresentation();
    EXPECT_EQ(readGif(dir / "plain.gif").height, 30);
}

TEST_F(VideoSave, AFailedVideoSaysSoAndKeepsWhatWasThere) {
    addSlides(1);
    // A folder already holding the name makes the export fail, and it must still be there
    // afterwards.
    std::filesystem::create_directories(dir / "folder.mp4");
    dialogs.saveName = QString::fromStdString((dir / "folder.mp4").string());
    EXPECT_FALSE(designer().savePresentation());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("folder.mp4")) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.mp4"));
}

} // namespace
} // namespace parvello::test
