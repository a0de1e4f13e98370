// Printing from the designer as a user does it, on a real X11 desktop with a private print
// service: Ctrl+P on several slides goes through the printer dialog to contact sheets, on one
// slide to the print dialog with its preview.

#include "imaging/codec.h"
#include "support/designer_keys.h"
#include "support/pdf_check.h"
#include "support/private_cups.h"
#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = PARVELLO_BIN_DIR "/parvello";

class PrintDesktopTest : public ::testing::Test {
protected:
    PrintDesktopTest() : desktop(TestDesktop::Options{1280, 900, true, true}) {
        std::filesystem::create_directories(home / "config" / "parvello");
        std::filesystem::create_directories(home / "run");
        ::chmod((home / "run").c_str(), 0700);
        std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
        std::ofstream(home / "config" / "parvello" / "parvello.ini") << "[Startup]\nshow=0\n";
        // The stored printer setup names the test's queue, so the printer dialog starts on it.
        std::ofstream(home / "config" / "parvello" / "PrintrSetup.cfg")
            << "[Printer]\nName=" << cups.queue() << "\nPageSize=A4\n";
    }
    void SetUp() override {
        if (!cups.failure().empty())
            GTEST_SKIP() << "no private print service: " << cups.failure();
    }
    std::vector<std::string> environment() const {
        return {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_RUNTIME_DIR=" + (home / "run").string(), "CUPS_SERVER=" + cups.server()};
    }
    // Starts the designer with its window shown and three slides added through the add dialog.
    unsigned long designerWithThreeSlides() {
        const Rgb colours[] = {{220, 40, 40}, {40, 200, 40}, {40, 40, 220}};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(writePictureFile(home / ("slide" + std::to_string(i + 1) + ".png"),
                                         solidPicture(400, 300, colours[i]))
                            .ok());
        desktop.start({kProgram}, environment());
        const unsigned long designer = desktop.waitForWindow("^Parvello Designer$", 2s);
        // Behind the notification-area icon: a second start brings the window up.
        if (designer == 0)
            desktop.wait(desktop.start({kProgram}, environment()), 10s);
        const unsigned long window = desktop.waitForWindow("^Parvello Designer$");
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(addSlidesThroughDialog(desktop, window, home.path(),
                                           "\"slide1.png\" \"slide2.png\" \"slide3.png\""));
        return window;
    }
    void screenshot(const std::string& name) {
        EXPECT_TRUE(desktop.screenshot(std::filesystem::path(PARVELLO_SCREENSHOT_DIR) / name));
    }

    TempDir home;
    PrivateCups cups;
    TestDesktop desktop;
};

TEST_F(PrintDesktopTest, ContactSheetsAndOnePictureFromTheKeyboard) {
    const unsigned long designer = designerWithThreeSlides();
    // All three slides, then Ctrl+P: the printer dialog, confirmed with Return.
    pressKeys(desktop, designer, {"ctrl+a", "ctrl+p"});
    const unsigned long printerDialog = desktop.waitForWindow("^Print$", 10s);
    ASSERT_NE(printerDialog, 0u) << "no printer dialog";
    screenshot("print-printer-dialog.png");
    pressKeys(desktop, printerDialog, {"Return"});
    auto pdfs = cups.waitForPdfs(1, 60s);
    ASSERT_EQ(pdfs.size(), 1u) << "no contact sheets came out of the queue";
    EXPECT_EQ(pdfPageCount(pdfs[0]), 3) << "one slide per page on the default 1 x 1 grid";
    const Picture first = pdfPage(pdfs[0], 1, 40);
    EXPECT_TRUE(nearColour(first.pixel(first.width() / 2, first.height() / 2), {220, 40, 40}, 12));

    // One slide: the print dialog with its preview; OK prints the picture.
    pressKeys(desktop, designer, {"Home", "ctrl+p"});
    const unsigned long printDialog = desktop.waitForWindow("^Print$", 10s);
    ASSERT_NE(printDialog, 0u) << "no print dialog";
    std::this_thread::sleep_for(500ms);
    screenshot("print-picture-dialog.png");
    pressKeys(desktop, printDialog, {"Return"});
    pdfs = cups.waitForPdfs(2, 60s);
    ASSERT_EQ(pdfs.size(), 2u) << "the picture did not come out of the queue";
    EXPECT_EQ(pdfPageCount(pdfs[1]), 1);
    const Picture page = pdfPage(pdfs[1], 1, 40);
    EXPECT_TRUE(nearColour(page.pixel(page.width() / 2, page.height() / 2), {220, 40, 40}, 12))
        << "the first slide, fitted and centred";
}

} // namespace
} // namespace parvello::test
