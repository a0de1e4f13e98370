/*
 * Checks the two text helpers of the stand-alone player: one wraps a message into lines of limited
 * width, the other turns UTF-8 bytes into characters. Both work by character, not by byte.
 */
#include "playback/standalone/text_lines.h"

#include <gtest/gtest.h>

namespace parvello::play {
namespace {

// The space at a break is dropped: with 20 columns "Cannot open file /a/b:" would need 22, so the
// path starts a new line. Zero columns count as one, and empty text still gives one empty line.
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
        // Counted and cut by character, never inside one.
        {"Präsentation für Jürgen", 16, {"Präsentation für", "Jürgen"}},
        {"äöüß", 2, {"äö", "üß"}},
        {"日本語🎉", 3, {"日本語", "🎉"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << c.text;
}

TEST(DecodeUtf8, GivesCharactersAndReplacesWhatIsNoUtf8) {
    EXPECT_EQ(decodeUtf8("Jürgen €🎉"), U"Jürgen €🎉");
    // Latin-1 bytes, a cut sequence, an overlong form and a surrogate.
    EXPECT_EQ(decodeUtf8("J\xFCrgen"), U"J\uFFFDrgen");
    // Each byte that cannot be decoded gives its own U+FFFD, so the two bytes of the cut sequence
    // give two.
    EXPECT_EQ(decodeUtf8("a\xE2\x82"), U"a\uFFFD\uFFFD");
    EXPECT_EQ(decodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
}

} // namespace
} // namespace parvello::play
