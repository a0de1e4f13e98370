#include "support/temp_dir.h"
#include "support/test_desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace parvello::test {
namespace {

TEST(DesktopSession, DesignerWindowAppearsOnTheTestDesktop) {
    // Without a notification area the designer shows its window at once. Its settings and its
    // single-instance socket stay in a folder of the test's own.
    TestDesktop desktop(TestDesktop::Options{.tray = false});
    TempDir home;
    ASSERT_EQ(chmod(home.path().c_str(), 0700), 0);
    const pid_t program =
        desktop.start({PARVELLO_BIN_DIR "/parvello"},
                      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + home.path().string(),
                       "XDG_RUNTIME_DIR=" + home.path().string()});
    const unsigned long window = desktop.waitForWindow("Parvello Designer");
    ASSERT_NE(window, 0u) << "the designer window did not appear";

    const CommandResult geometry =
        desktop.run({"xdotool", "getwindowgeometry", std::to_string(window)});
    EXPECT_NE(geometry.output.find("Geometry:"), std::string::npos) << geometry.output;

    std::filesystem::create_directories(PARVELLO_SCREENSHOT_DIR);
    EXPECT_TRUE(desktop.screenshot(PARVELLO_SCREENSHOT_DIR "/designer.png"));
    desktop.stop(program);
}

} // namespace
} // namespace parvello::test
