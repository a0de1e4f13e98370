/*
 * Pins the in-memory text of an ini file: looking values up, changing one key line while the other
 * bytes stay as they were, and refusing names or values that could not be read back. The editing
 * tests parse a literal, call setValue and compare the complete text, so a stray change anywhere
 * shows. Reads and writes share one matching rule, trimmed names in any letter case with the first
 * match winning, so a write lands on the line that a read returns.
 */
#include "settings/ini_document.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace parvello {
namespace {

// Holds comments before and between keys, blank lines between sections, spaces around a key and
// its value, and an empty value. Presentation comes last with no blank line after it, so a key
// added there goes at the very end of the text.
const char* const kSample = "; written by hand\n"
                            "[Files]\n"
                            "Opendir=/home/ann/shows\n"
                            "\n"
                            "[TfrmDesign]\n"
                            "spcol_Value=3\n"
                            "; the rows\n"
                            "sprow_Value=4\n"
                            "\n"
                            "[Presentation]\n"
                            "  Duration =  250  \n"
                            "Shrink=\n";

struct LookupCase {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class IniLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsTheValue) {
    const IniDocument document(kSample);
    EXPECT_EQ(document.value(GetParam().section, GetParam().key), GetParam().expected);
}

// An empty value is still a value: Shrink gives an empty string and not nullopt. A key is looked
// for only in the section named, so Opendir is not found under Presentation, and an empty section
// name does not search the whole text.
INSTANTIATE_TEST_SUITE_P(Sample, IniLookup,
                         testing::Values(LookupCase{"Files", "Opendir", "/home/ann/shows"},
                                         LookupCase{"files", "OPENDIR", "/home/ann/shows"},
                                         LookupCase{" Files ", " Opendir ", "/home/ann/shows"},
                                         LookupCase{"Presentation", "Duration", "250"},
                                         LookupCase{"Presentation", "Shrink", ""},
                                         LookupCase{"TfrmDesign", "sprow_Value", "4"},
                                         LookupCase{"Presentation", "Opendir", std::nullopt},
                                         LookupCase{"Files", "Savedir", std::nullopt},
                                         LookupCase{"Capture", "Tool", std::nullopt},
                                         LookupCase{"TfrmDesign", "; the rows", std::nullopt},
                                         LookupCase{"", "Opendir", std::nullopt},
                                         LookupCase{"Files", "", std::nullopt}));

TEST(IniDocument, TextIsKeptByteForByte) {
    // Mixed line endings, a byte order mark, a key before any section, an unclosed header and a
    // lone carriage return must all come back without being normalised.
    for (const char* text : {kSample, "", "\n\n", "no section=1\r\n[a]\r\nb=c", "[x]\nk=v\n\n\n",
                             "\xEF\xBB\xBF[a]\nb=1\n", "[unclosed\nk=v\n", "\r\n\r"})
        EXPECT_EQ(IniDocument(text).text(), text);
}

TEST(IniDocument, ChangesOnlyTheKeyLine) {
    IniDocument document(kSample);
    document.setValue("tfrmdesign", "SPROW_VALUE", "6");
    std::string expected = kSample;
    // The old line is 13 characters long without its break. The key keeps its stored spelling
    // although setValue was given capitals.
    expected.replace(expected.find("sprow_Value=4"), 13, "sprow_Value=6");
    EXPECT_EQ(document.text(), expected);
}

TEST(IniDocument, AddsAKeyAfterTheLastLineOfItsSection) {
    IniDocument document(kSample);
    document.setValue("Files", "Savedir", "/tmp");
    document.setValue("Presentation", "MaxWidth", "800");
    std::string expected = kSample;
    // The search stops at the break that ends the Opendir line, so one further is the blank line.
    // The new key belongs before that blank line, which keeps separating the sections.
    expected.insert(expected.find("\n\n[TfrmDesign]") + 1, "Savedir=/tmp\n");
    expected += "MaxWidth=800\n";
    EXPECT_EQ(document.text(), expected);
}

TEST(IniDocument, AddsAMissingSectionAtTheEnd) {
    IniDocument document(kSample);
    document.setValue("Capture", "Tool", "3");
    EXPECT_EQ(document.text(), std::string(kSample) + "\n[Capture]\nTool=3\n");

    // An empty document gets no separating blank line before its first section.
    IniDocument empty;
    empty.setValue("Startup", "show", "1");
    EXPECT_EQ(empty.text(), "[Startup]\nshow=1\n");
}

TEST(IniDocument, WorksWithoutAFinalLineBreak) {
    IniDocument document("[a]\nx=1");
    // The last line has no break, so one must be added first; otherwise the text would run
    // together as x=1y=2.
    document.setValue("a", "y", "2");
    document.setValue("b", "z", "3");
    EXPECT_EQ(document.text(), "[a]\nx=1\ny=2\n\n[b]\nz=3\n");
}

TEST(IniDocument, KeepsWindowsLineEndings) {
    IniDocument document("[Presentation]\r\nDuration=100\r\n");
    EXPECT_EQ(document.value("Presentation", "Duration"), "100");
    // Changed and added lines, the separating blank line included, take the ending that the
    // document already uses.
    document.setValue("Presentation", "Duration", "5");
    document.setValue("Presentation", "Shrink", "1");
    document.setValue("Capture", "Tool", "3");
    EXPECT_EQ(document.text(),
              "[Presentation]\r\nDuration=5\r\nShrink=1\r\n\r\n[Capture]\r\nTool=3\r\n");
}

TEST(IniDocument, FirstOfTwoSectionsOrKeysWins) {
    IniDocument document("[a]\nk=1\nk=2\n[A]\nk=3\nm=4\n");
    EXPECT_EQ(document.value("a", "k"), "1");
    // The second section is not merged into the first, so m stays hidden even though its name is
    // unique.
    EXPECT_EQ(document.value("a", "m"), std::nullopt);
    document.setValue("A", "K", "9");
    EXPECT_EQ(document.text(), "[a]\nk=9\nk=2\n[A]\nk=3\nm=4\n");
}

TEST(IniDocument, ValueHoldsEverythingAfterTheFirstEqualsSign) {
    // A semicolon starts a comment only at the beginning of a line; inside a value it is ordinary
    // text.
    const IniDocument document("[a]\nk = x=y ; not a comment\n");
    EXPECT_EQ(document.value("a", "k"), "x=y ; not a comment");
}

TEST(IniDocument, LongValuesAreCutTo2048Bytes) {
    const std::string longValue(3000, 'v');
    IniDocument document;
    document.setValue("Files", "Opendir", longValue);
    // The limit applies on reading only: the text keeps all 3000 bytes.
    EXPECT_NE(document.text().find(longValue), std::string::npos);
    EXPECT_EQ(document.value("Files", "Opendir"), longValue.substr(0, 2048));

    // A two-byte character across the limit is dropped whole rather than split.
    const std::string accented = std::string(2047, 'a') + "\xC3\xA9" + "tail";
    document.setValue("Files", "Savedir", accented);
    EXPECT_EQ(document.value("Files", "Savedir"), std::string(2047, 'a'));
}

TEST(IniDocument, RefusesWhatCouldNotBeReadBack) {
    // Once the first equals sign has split the line, further ones, semicolons and brackets in the
    // value do no harm.
    EXPECT_TRUE(IniDocument::canStore("Files", "Opendir", "/a b/c=d;e[f]"));
    EXPECT_TRUE(IniDocument::canStore("Files", "Opendir", ""));
    EXPECT_FALSE(IniDocument::canStore("Files", "Opendir", "/a\nb"));
    EXPECT_FALSE(IniDocument::canStore("Files", "Opendir", "/a\rb"));
    // The explicit length of 3 keeps the NUL byte; without it the string would be just a.
    EXPECT_FALSE(IniDocument::canStore("Files", "Opendir", std::string("a\0b", 3)));
    // This would be written as Open=dir=x and read back as key Open with value dir=x.
    EXPECT_FALSE(IniDocument::canStore("Files", "Open=dir", "x"));
    EXPECT_FALSE(IniDocument::canStore("Files", ";Opendir", "x"));
    EXPECT_FALSE(IniDocument::canStore("Files", "[Opendir", "x"));
    // A key of blanks is empty once trimmed.
    EXPECT_FALSE(IniDocument::canStore("Files", " ", "x"));
    EXPECT_FALSE(IniDocument::canStore("Fi]les", "Opendir", "x"));
    EXPECT_FALSE(IniDocument::canStore("Fi\nles", "Opendir", "x"));
    EXPECT_FALSE(IniDocument::canStore("", "Opendir", "x"));
}

} // namespace
} // namespace parvello
