#include "presentation/label_text.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

struct LabelCase {
    const char* name;
    std::string text; // UTF-8, as in memory
    std::string file; // bytes as stored
};

class LabelEncoding : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelEncoding, WritesTheCodePageWhenItCanAndReadsBack) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(labelToFile(c.text), c.file);
    EXPECT_EQ(labelFromFile(c.file), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelEncoding,
    testing::Values(LabelCase{"Ascii", "Slide 1: intro", "Slide 1: intro"},
                    LabelCase{"Empty", "", ""},
                    LabelCase{"Latin",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e",
                              "Gr\xFC\xDF"
                              "e"},
                    LabelCase{"EuroAndQuotes", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D",
                              "\x80 \x93q\x94"},
                    // Bytes the code page leaves undefined travel as the C1 controls.
                    LabelCase{"UndefinedByte", "a\xC2\x81z", "a\x81z"},
                    LabelCase{"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
                    // One character outside the code page keeps the whole label in UTF-8.
                    LabelCase{"Mixed",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e \xE6\x97\xA5",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e \xE6\x97\xA5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabelText, BytesThatAreNotUtf8AreReadAsTheCodePage) {
    // "café" from an older file: E9 alone is no UTF-8.
    EXPECT_EQ(labelFromFile("caf\xE9"), "caf\xC3\xA9");
    // A lone continuation byte, an overlong form and a surrogate are all malformed.
    EXPECT_EQ(labelFromFile("\xA9"), "\xC2\xA9");
    EXPECT_EQ(labelFromFile("\xC0\x80"), "\xC3\x80\xE2\x82\xAC");
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));
    EXPECT_FALSE(isValidUtf8("\xE6\x97"));
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
}

TEST(LabelText, InvalidTextInMemoryIsStoredAsItIs) {
    EXPECT_EQ(labelToFile("a\xFF"), "a\xFF");
}

} // namespace
} // namespace parvello
