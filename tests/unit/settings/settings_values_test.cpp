/*
 * Pins the text forms of integers, booleans and colours, and the conversion of a colour to RGB.
 * The parsers return nullopt unless the whole text is valid, which leaves the choice of a default
 * to the caller. Several spellings may read as the same value, but the formatters write just one,
 * and the parser must read it back. System colours have the top bit set and are looked up in a
 * palette, while plain colours carry their own bytes.
 */
#include "settings/colour.h"
#include "settings/settings_values.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace parvello {
namespace {

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

class IntegerForm : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerForm, Reads) {
    // The quotes make an empty text or a leading space visible in the failure message.
    EXPECT_EQ(parseInteger(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Decimal text must fit a signed 32-bit integer. Hexadecimal is limited by its value and not its
// digit count: $000000000001 is 1, but $100000000 needs a 33rd bit and is refused. A sign cannot
// follow a hexadecimal prefix. A leading space is refused as well, since IniDocument has already
// trimmed the values it returns.
INSTANTIATE_TEST_SUITE_P(
    Settings, IntegerForm,
    testing::Values(IntegerCase{"100", 100}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                    IntegerCase{"007", 7}, IntegerCase{"0x400", 1024}, IntegerCase{"0X400", 1024},
                    IntegerCase{"$FF", 255}, IntegerCase{"$1A", 26}, IntegerCase{"$ff", 255},
                    IntegerCase{"0x1a", 26}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", INT32_MIN},
                    // Hexadecimal is a 32-bit pattern, so colours above $7FFFFFFF survive.
                    IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$8000000F", INT32_MIN + 15},
                    IntegerCase{"$000000000001", 1}, IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"-2147483649", std::nullopt},
                    IntegerCase{"99999999999999999999", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"12abc", std::nullopt},
                    IntegerCase{"", std::nullopt}, IntegerCase{"-", std::nullopt},
                    IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt},
                    IntegerCase{"0x-5", std::nullopt}, IntegerCase{"$-5", std::nullopt},
                    IntegerCase{"1.5", std::nullopt}, IntegerCase{"1e3", std::nullopt},
                    IntegerCase{" 5", std::nullopt}, IntegerCase{"$G", std::nullopt},
                    IntegerCase{"0x40 0", std::nullopt}, IntegerCase{"true", std::nullopt}));

TEST(IntegerForm, WritesDecimal) {
    EXPECT_EQ(formatInteger(1024), "1024");
    EXPECT_EQ(formatInteger(-5), "-5");
    EXPECT_EQ(formatInteger(INT32_MIN), "-2147483648");
    // Both ends of the range are included; the magnitude of INT32_MIN does not fit a positive
    // int32_t, so it is the value most easily lost.
    for (std::int32_t value : {0, 1, -1, 100, INT32_MAX, INT32_MIN})
        EXPECT_EQ(parseInteger(formatInteger(value)), value);
}

// Booleans accept the integer forms, hexadecimal included, and any non-zero number is true. Words
// such as true are refused, and reading 2 then writing it gives 1.
TEST(BoolForm, ReadsAnIntegerAndWritesOneOrZero) {
    EXPECT_EQ(parseBool("1"), true);
    EXPECT_EQ(parseBool("0"), false);
    EXPECT_EQ(parseBool("2"), true);
    EXPECT_EQ(parseBool("-1"), true);
    EXPECT_EQ(parseBool("$0"), false);
    EXPECT_EQ(parseBool("true"), std::nullopt);
    EXPECT_EQ(parseBool(""), std::nullopt);
    EXPECT_EQ(formatBool(*parseBool("2")), "1");
    EXPECT_EQ(formatBool(false), "0");
}

struct ColourCase {
    const char* text;
    std::optional<Colour> expected;
};

class ColourForm : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourForm, Reads) {
    EXPECT_EQ(parseColour(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// A name must match in full, though in any letter case, so clWhite2 is refused. Numbers go by the
// integer rules: 255 is 0xFF, and -1 becomes the pattern with all 32 bits set.
INSTANTIATE_TEST_SUITE_P(
    Settings, ColourForm,
    testing::Values(ColourCase{"clWhite", 0xFFFFFF}, ColourCase{"CLWHITE", 0xFFFFFF},
                    ColourCase{"clbtnface", 0x8000000F}, ColourCase{"clBtnFace", 0x8000000F},
                    ColourCase{"clMenuBar", 0x8000001E}, ColourCase{"cl3DDkShadow", 0x80000015},
                    ColourCase{"clDkGray", 0x808080}, ColourCase{"clLtGray", 0xC0C0C0},
                    ColourCase{"clNone", 0x1FFFFFFF}, ColourCase{"clDefault", 0x20000000},
                    ColourCase{"$00FF0000", 0xFF0000}, ColourCase{"$8000000F", 0x8000000F},
                    ColourCase{"255", 0xFF}, ColourCase{"0x00FF00", 0x00FF00},
                    ColourCase{"-1", 0xFFFFFFFF}, ColourCase{"white", std::nullopt},
                    ColourCase{"clWhite2", std::nullopt}, ColourCase{"#FFFFFF", std::nullopt},
                    ColourCase{"", std::nullopt}));

TEST(ColourForm, WritesTheFirstNameOrEightHexDigits) {
    EXPECT_EQ(formatColour(0x8000000F), "clBtnFace");
    EXPECT_EQ(formatColour(0xFFFFFF), "clWhite");
    // Two names share this value: clDkGray reads as 0x808080 too, but clGray is the one written.
    // The same holds for clLtGray and clSilver below.
    EXPECT_EQ(formatColour(0x808080), "clGray");
    EXPECT_EQ(formatColour(0xC0C0C0), "clSilver");
    EXPECT_EQ(formatColour(0xFF0000), "clBlue");
    EXPECT_EQ(formatColour(0x1FFFFFFF), "clNone");
    EXPECT_EQ(formatColour(0x80000013), "clInactiveCaptionText");
    EXPECT_EQ(formatColour(0x123456), "$00123456");
    // One step away from clBlue, so it has no name; only an exact value gets one.
    EXPECT_EQ(formatColour(0xFE0000), "$00FE0000");
    EXPECT_EQ(formatColour(0x80000019), "$80000019");
    EXPECT_EQ(formatColour(0xABCDEF01), "$ABCDEF01");
}

TEST(ColourForm, EveryWrittenFormReadsBack) {
    // The range takes in values without a name, such as 0x80000019. Those are written as
    // hexadecimal above INT32_MAX and read back only because hexadecimal is taken as a bit
    // pattern.
    for (Colour c = 0x80000000; c <= 0x8000001F; ++c)
        EXPECT_EQ(parseColour(formatColour(c)), c) << formatColour(c);
    for (Colour c : {0x000000u, 0x000080u, 0x808080u, 0xC0C0C0u, 0xF0FBFFu, 0xA4A0A0u, 0x1FFFFFFFu,
                     0x20000000u, 0x123456u, 0xFFFFFFFFu})
        EXPECT_EQ(parseColour(formatColour(c)), c) << formatColour(c);
}

TEST(ColourToRgb, PlainValuesAreBgrBytes) {
    EXPECT_EQ(colourToRgb(0xFF0000), (Rgb{0, 0, 255}));
    EXPECT_EQ(colourToRgb(0x0000FF), (Rgb{255, 0, 0}));
    // Red is the lowest byte: 0x56 is red, 0x34 green and 0x12 blue.
    EXPECT_EQ(colourToRgb(0x123456), (Rgb{0x56, 0x34, 0x12}));
    // The top byte, here 0x02, plays no part in the result.
    EXPECT_EQ(colourToRgb(0x02FFFFFF), (Rgb{255, 255, 255}));
}

// The low part of the value picks the palette entry, so 0x8000000D is entry 13. A number beyond
// the palette, such as 0x40, gives black.
TEST(ColourToRgb, SystemColoursComeFromTheLightPalette) {
    EXPECT_EQ(colourToRgb(colours::BtnFace), (Rgb{240, 240, 240}));
    EXPECT_EQ(colourToRgb(colours::Window), (Rgb{255, 255, 255}));
    EXPECT_EQ(colourToRgb(0x80000012), (Rgb{0, 0, 0}));       // button text
    EXPECT_EQ(colourToRgb(0x8000000D), (Rgb{0, 120, 215}));   // highlight
    EXPECT_EQ(colourToRgb(0x8000001E), (Rgb{240, 240, 240})); // menu bar
    EXPECT_EQ(colourToRgb(0x80000040), (Rgb{0, 0, 0}));       // no such entry
}

} // namespace
} // namespace parvello
