#include "support/test_desktop.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

TEST(DesktopSession, DesignerWindowAppearsOnTheTestDesktop) {
    TestDesktop desktop;
    const pid_t program = desktop.start({PARVELLO_BIN_DIR "/app/parvello"});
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
