// The scrolling capture on a real X11 desktop: the picture editor captures a list window of
// our own while the program turns its wheel, and the saved picture holds the list's header
// once, every row once and in order, and its footer once, pixel for pixel.

#include "imaging/codec.h"
#include "scroll_list/scroll_list_rows.h"
#include "support/designer_keys.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

// Compares a stitched capture with a picture computed from the list's own constants and colours.
// The list window writes the positions of its parts to a file, and the test derives from them both
// the area to drag over and the number of header and footer rows to expect. The editor is then
// driven by keys and mouse through capture and saving, and the saved file is checked row by row.
// The list has to be up and its layout read before the drag, because the drag uses screen
// positions.
constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";
constexpr const char* kListWindow = PARVELLO_SCROLL_LIST;

struct Part {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ListLayout {
    Part header, list, footer;
};

// Each entry is a name and four numbers, in any order of names; a name other than "header" or
// "list" counts as the footer. Reading stops at the first entry that does not parse, and anything
// but three entries gives nullopt, so the caller can keep asking while the file is missing or
// incomplete.
std::optional<ListLayout> readLayout(const std::filesystem::path& file) {
    std::ifstream in(file);
    ListLayout layout;
    std::string name;
    int found = 0;
    for (Part part; in >> name >> part.x >> part.y >> part.width >> part.height; ++found)
        (name == "header" ? layout.header : name == "list" ? layout.list : layout.footer) = part;
    return found == 3 ? std::optional(layout) : std::nullopt;
}

// The narrowing loses nothing for the list's colours, which stay within 0 to 255. Row 1, for
// example, is 70, 248, 128.
Rgb rgb(ListColour c) {
    return {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
            static_cast<std::uint8_t>(c.b)};
}

class ScrollCaptureDesktopTest : public ::testing::Test {
protected:
    ScrollCaptureDesktopTest() : desktop(TestDesktop::Options{1280, 900, true, false}) {
        std::filesystem::create_directories(home / "config" / "parvello");
        std::filesystem::create_directories(home / "run");
        chmod((home / "run").c_str(), 0700);
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    }
    std::vector<std::string> environment() const {
        return {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_RUNTIME_DIR=" + (home / "run").string()};
    }
    void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        desktop.run(arguments);
    }

    // Declared before the desktop, so the folder is still there while the desktop is being torn
    // down.
    TempDir home;
    TestDesktop desktop;
};

TEST_F(ScrollCaptureDesktopTest, TheEditorCapturesAScrollingListAsOneTallPicture) {
    std::ofstream(home / "config" / "parvello" / "parvello.ini")
        << "[Capture]\nScrollMode=0\nScrollHeight=20000\n";
    // Just gives the editor something to open. Its 20 x 20 size would fail the checks at the end
    // if it were saved in place of the capture.
    Picture start(20, 20);
    start.fill({255, 255, 255});
    ASSERT_TRUE(writePictureFile(home / "capture.png", start).ok());

    const std::filesystem::path layoutFile = home / "layout.txt";
    desktop.start({kListWindow, layoutFile.string()});
    ASSERT_NE(desktop.waitForWindow("^Scroll test list$"), 0u);
    std::optional<ListLayout> layout;
    ASSERT_TRUE(waitUntil([&] { return (layout = readLayout(layoutFile)).has_value(); }, 10s));

    const pid_t editor = desktop.start({kProgram, (home / "capture.png").string()}, environment());
    const unsigned long window = desktop.waitForWindow("^Parvello Image Editor$");
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(500ms);
    // File > Scrolling capture; the editor steps aside and the area overlay comes up.
    pressKeys(desktop, window, {"alt+f", "l"});
    std::this_thread::sleep_for(1500ms);

    // From inside the header to inside the footer, within the list's width.
    const int left = layout->list.x + 10;
    const int right = layout->list.x + layout->list.width - 10;
    // Starting and ending inside the bands puts a piece of each into the captured area, so the
    // test can tell whether a band that stands still during scrolling is repeated in the result.
    const int top = layout->header.y + 10;
    const int bottom = layout->footer.y + 20;
    // One xdotool call keeps press, moves and release in order, and the stop halfway gives the
    // overlay a movement with the button held before the final corner.
    xdotool({"mousemove", std::to_string(left), std::to_string(top), "mousedown", "1", "mousemove",
             std::to_string((left + right) / 2), std::to_string((top + bottom) / 2), "mousemove",
             std::to_string(right), std::to_string(bottom), "mouseup", "1"});

    // The capture scrolls to the list's end and the editor comes back with the picture.
    std::this_thread::sleep_for(3s);
    desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "scroll-capture-run.png");
    // Asks about the window id found before the capture, so the same window has to come back. A
    // hidden window still has an id but is not reported as IsViewable.
    const auto editorShown = [&] {
        return desktop.run({"xwininfo", "-id", std::to_string(window)}).output.find("IsViewable") !=
               std::string::npos;
    };
    ASSERT_TRUE(waitUntil(editorShown, 180s)) << "the editor did not come back";
    std::this_thread::sleep_for(500ms);
    desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "scroll-capture-back.png");
    pressKeys(desktop, window, {"ctrl+s"});
    const unsigned long saveAs = desktop.waitForWindow("^Save as$");
    ASSERT_NE(saveAs, 0u) << "Save did not ask for a name";
    desktop.run({"xdotool", "windowfocus", "--sync", std::to_string(saveAs)});
    typeText(desktop, (home / "scrolled.png").string());
    desktop.run({"xdotool", "key", "Return"});
    Picture saved;
    // A file that is missing or cannot be decoded yet leaves `saved` null, and the read is tried
    // again until the time is up.
    ASSERT_TRUE(waitUntil(
        [&] {
            auto picture = readPictureFile(home / "scrolled.png");
            if (picture)
                saved = std::move(*picture);
            return !saved.isNull();
        },
        30s))
        << "the tall picture was not saved";
    desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / "scroll-capture-done.png");

    const int width = right - left;
    // Only the header rows below the drag's start are in the picture. If the 40-pixel header sits
    // right above the list, that is 30 rows; with 300 * 24 = 7200 list rows and 20 footer rows the
    // picture is 7250 high.
    const int headerRows = layout->list.y - top;
    const int footerRows = bottom - layout->footer.y;
    const int contentRows = ScrollListRows * ScrollListRowHeight;
    ASSERT_EQ(saved.width(), width);
    ASSERT_EQ(saved.height(), headerRows + contentRows + footerRows);
    // With 30 header rows, y = 30 to 53 must show list row 0, y = 54 starts row 1, and y = 7229 is
    // the last line of row 299. A row lost or doubled while stitching shifts the colours after it
    // and fails here.
    for (int y = 0; y < saved.height(); ++y) {
        Rgb expected;
        if (y < headerRows)
            expected = rgb(ScrollListHeader);
        else if (y < headerRows + contentRows)
            expected = rgb(rowColour((y - headerRows) / ScrollListRowHeight));
        else
            expected = rgb(ScrollListFooter);
        // Both edges and the middle are checked, so a sideways shift or a foreign strip at the
        // border is noticed without comparing each pixel.
        for (const int x : {0, width / 2, width - 1})
            ASSERT_EQ(saved.pixel(x, y), expected) << "row " << y << ", column " << x;
    }
    desktop.stop(editor);
}

} // namespace
} // namespace parvello::test
