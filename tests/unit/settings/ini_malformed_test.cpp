#include "settings/designer_settings.h"
#include "settings/ini_document.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace parvello {
namespace {

namespace fs = std::filesystem;

const fs::path kMalformed = fs::path(PARVELLO_TEST_DATA) / "app" / "ini-malformed";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every damaged file in the corpus reads without harm: its text survives a rewrite of one key
// untouched elsewhere, and the designer's values stay within their ranges.
TEST(IniMalformed, EveryFileReadsSafely) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kMalformed)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const std::string text = readFile(entry.path());
        IniDocument document(text);
        EXPECT_EQ(document.text(), text);
        document.setValue("Capture", "Tool", "1");
        EXPECT_EQ(document.value("Capture", "Tool"), "1");
        EXPECT_EQ(IniDocument(document.text()).value("Capture", "Tool"), "1");

        const DesignerSettings s = DesignerSettings::load(IniFile(entry.path()));
        EXPECT_LE(s.openFolder.size(), IniDocument::MaxValueLength);
        EXPECT_LE(s.saveFolder.size(), IniDocument::MaxValueLength);
        EXPECT_GE(s.maxWidth, 1);
        EXPECT_LE(s.maxWidth, 2000);
        EXPECT_GE(s.captureTool, 0);
        EXPECT_LE(s.captureTool, 3);
    }
    EXPECT_GE(files, 6);
}

TEST(IniMalformed, DamagedLinesGiveTheDefaults) {
    for (const char* name : {"nul_bytes.ini", "unclosed_sections.ini", "lone_carriage_returns.ini",
                             "equals_and_brackets.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DesignerSettings::load(IniFile(kMalformed / name)), DesignerSettings{});
    }
}

TEST(IniMalformed, LongValuesAreCutShortOfASplitCharacter) {
    const DesignerSettings s = DesignerSettings::load(IniFile(kMalformed / "cut_inside_utf8.ini"));
    EXPECT_EQ(s.openFolder, std::string(2046, 'a'));
    // Bytes that are no UTF-8 at all are cut at the limit itself.
    EXPECT_EQ(s.saveFolder, std::string(2048, '\x80'));
}

} // namespace
} // namespace parvello
