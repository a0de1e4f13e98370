#include "playback/standalone/text_lines.h"

#include <gtest/gtest.h>

namespace parvello::play {
namespace {

TEST(WrapText, BreaksAtSpacesAndLineFeedsAndCutsOverlongWords) {
    struct Case {
        const char* text;
        int columns;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"The file isn't QVX", 40, {"The file isn't QVX"}},
        {"Cannot open file /a/b: No such file", 20, {"Cannot open file", "/a/b: No such file"}},
        {"Slide 2 cannot be shown:\nthe file is cut",
         40,
         {"Slide 2 cannot be shown:", "the file is cut"}},
        {"/very/long/path/without/spaces", 10, {"/very/long", "/path/with", "out/spaces"}},
        {"", 10, {""}},
        {"ab", 0, {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << c.text;
}

} // namespace
} // namespace parvello::play
