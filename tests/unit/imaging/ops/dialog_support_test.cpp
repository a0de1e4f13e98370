/*
 * Checks the logic behind the dialogs: which effect pages a command's value selects, and how text
 * becomes the bytes hidden in a picture and comes back. The text conversions are tested alone in
 * each direction, then together through a real write and read.
 */
#include "imaging/ops/effect_pages.h"
#include "imaging/ops/hidden_data.h"
#include "imaging/ops/hidden_text.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <string>

namespace parvello {
namespace {

using enum EffectPage;

TEST(EffectPagesTest, TheTwoCommandsPageSets) {
    // The comparison includes the order of the pages. Rgb is the page here, not the colour type.
    EXPECT_EQ(effectPagesOf(ColourAdjustPages),
              (std::vector{Contrast, Hsv, Hsl, Rgb, Equalization, Fft}));
    EXPECT_EQ(effectPagesOf(EffectsPages),
              (std::vector{UserFilter, BumpMap, Lens, Wave, MorphFilters, Rotate}));
    EXPECT_EQ(effectPagesOf(1).size(), 12u);
    EXPECT_TRUE(effectPagesOf(0).empty());
}

TEST(HiddenTextTest, EveryLineEndsWithCarriageReturnAndLineFeed) {
    struct Case {
        std::string text, bytes;
    };
    // A final line break is not doubled, so "a" and "a\n" store the same bytes, and an existing
    // carriage return is kept single.
    const Case cases[] = {{"abc", "abc\r\n"},
                          {"a\nb", "a\r\nb\r\n"},
                          {"a\n", "a\r\n"},
                          {"", ""},
                          {"\n", "\r\n"},
                          {"a\r\nb", "a\r\nb\r\n"},
                          {"x\n\ny", "x\r\n\r\ny\r\n"}};
    for (const Case& c : cases) {
        const auto bytes = hiddenBytesFromText(c.text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.text;
    }
}

TEST(HiddenTextTest, BytesReadBackAsLines) {
    struct Case {
        std::string bytes, text;
    };
    // One line end is dropped from the end, so two of them read as a single "\n". The explicit
    // length 3 is needed because the string would otherwise stop at the zero byte.
    const Case cases[] = {{"abc\r\n", "abc"}, {"a\r\nb\r\n", "a\nb"},
                          {"a\rb", "a\nb"},   {std::string("a\0b", 3), "ab"},
                          {"", ""},           {"\r\n\r\n", "\n"}};
    for (const Case& c : cases)
        EXPECT_EQ(textFromHiddenBytes({c.bytes.begin(), c.bytes.end()}), c.text);
}

TEST(HiddenTextTest, TheDialogsRoundTripThroughAPicture) {
    Picture p = test::noise(100, 100);
    // The text has no final line break, which would be lost on the way back.
    const std::string text = "abc\nsecond line";
    ASSERT_TRUE(writeHiddenData(p, hiddenBytesFromText(text)).ok());
    const auto back = readHiddenData(p);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(textFromHiddenBytes(*back), text);
}

} // namespace
} // namespace parvello
