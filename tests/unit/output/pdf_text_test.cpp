#include "output/pdf_text.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

struct TextCase {
    const char* utf8;
    std::string winAnsi;
    std::string title;
};

class PdfText : public testing::TestWithParam<TextCase> {};

TEST_P(PdfText, EncodesForThePageAndForBookmarks) {
    const TextCase& c = GetParam();
    EXPECT_EQ(winAnsiText(c.utf8), c.winAnsi);
    EXPECT_EQ(outlineTitleBytes(c.utf8), c.title);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Labels, PdfText,
    testing::Values(
        TextCase{"Slide (1) \\ end", "Slide (1) \\ end", "Slide (1) \\ end"},
        // Windows-1252 has é and the euro sign; bookmarks take them as Unicode.
        TextCase{"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", "\xFE\xFF\0c\0a\0f\0\xE9\0 \x20\xAC"s},
        // CJK and emoji have no glyph in the standard fonts; the emoji needs a surrogate pair.
        TextCase{"\xE6\x97\xA5 \xF0\x9F\x98\x80", "? ?", "\xFE\xFF\x65\xE5\0 \xD8\x3D\xDE\x00"s},
        // A control character would only show as a gap, never as a broken string.
        TextCase{"a\tb", "a b", "\xFE\xFF\0a\0\t\0b"s},
        // Bytes that are not UTF-8 are one unknown character each.
        TextCase{"x\xFFy", "x?y", "\xFE\xFF\0x\xFF\xFD\0y"s}));

TEST(PdfText, CutsVeryLongLabels) {
    const std::string longLabel(MaxPdfTextCharacters + 10, 'w');
    EXPECT_EQ(winAnsiText(longLabel).size(), MaxPdfTextCharacters);
    EXPECT_EQ(outlineTitleBytes(longLabel).size(), MaxPdfTextCharacters);
}

TEST(PdfText, BlankLabelsAreEmptyOnceTrimmed) {
    EXPECT_TRUE(isBlankLabel(""));
    EXPECT_TRUE(isBlankLabel("   "));
    EXPECT_TRUE(isBlankLabel(" \t\r\n "));
    EXPECT_FALSE(isBlankLabel(" a "));
    EXPECT_FALSE(isBlankLabel("\xE6\x97\xA5"));
}

} // namespace
} // namespace parvello
