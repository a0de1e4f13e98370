/*
 * Checks how a DesignerSettings value travels to and from an ini file: the defaults from a missing
 * file, the exact text that save writes, a full round trip, and how single values are clamped,
 * refused or converted on load. The fixture gives each test a fresh folder and an IniFile whose
 * path does not exist yet, so tests that need content write it through a separate stream first.
 * The parameterised suite applies each case's change to a default DesignerSettings and compares
 * the whole struct, so a value that ends up in the wrong field fails too.
 */
#include "settings/designer_settings.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>

namespace parvello {

// GoogleTest finds this through the namespace of its argument, so it stays in parvello itself and
// outside the unnamed namespace below.
void PrintTo(const DesignerSettings& s, std::ostream* os) {
    *os << "{open \"" << s.openFolder << "\", save \"" << s.saveFolder << "\", background "
        << std::hex << s.background << std::dec << ", duration " << s.duration << ", jpeg "
        << s.saveAsJpeg << ", shrink " << s.shrink << ", " << s.maxWidth << " x " << s.maxHeight
        << ", tool " << s.captureTool << ", delay " << s.captureDelay << ", captions "
        << s.exportCaptions << "}";
}

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison. Binary mode keeps line endings as they are stored.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DesignerSettingsTest : public testing::Test {
protected:
    // The order of these members matters: path is built from dir, and file from path. Destruction
    // runs the other way, so dir goes last.
    test::TempDir dir;
    fs::path path = dir / "parvello.ini";
    IniFile file{path};
};

TEST_F(DesignerSettingsTest, NoFileGivesTheDefaults) {
    const DesignerSettings s = DesignerSettings::load(file);
    EXPECT_EQ(s.openFolder, "");
    EXPECT_EQ(s.saveFolder, "");
    EXPECT_EQ(s.background, colours::BtnFace);
    EXPECT_EQ(s.duration, 100);
    EXPECT_FALSE(s.saveAsJpeg);
    EXPECT_TRUE(s.shrink);
    EXPECT_EQ(s.maxWidth, 800);
    EXPECT_EQ(s.maxHeight, 600);
    EXPECT_EQ(s.captureTool, 3);
    // Loading only reads; it must not leave a file behind as a side effect.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(DesignerSettingsTest, SavingTheDefaultsWritesEveryKeyInOrder) {
    ASSERT_TRUE(DesignerSettings{}.save(file).ok());
    // The text is compared whole, which pins the order of sections and keys, the blank line
    // between sections but not before the first, and the written forms: the colour by name,
    // booleans as 0 or 1, and empty folders as a key with nothing after the equals sign.
    EXPECT_EQ(readFile(path), "[Files]\n"
                              "Opendir=\n"
                              "Savedir=\n"
                              "\n"
                              "[Colors]\n"
                              "Background=clBtnFace\n"
                              "\n"
                              "[Presentation]\n"
                              "Duration=100\n"
                              "Saveasjpeg=0\n"
                              "Shrink=1\n"
                              "MaxHeight=600\n"
                              "MaxWidth=800\n"
                              "\n"
                              "[Capture]\n"
                              "Tool=3\n"
                              "Delay=0\n"
                              "ScrollMode=0\n"
                              "ScrollHeight=20000\n"
                              "StepsTarget=0\n"
                              "\n"
                              "[Export]\n"
                              "Captions=1\n");
    EXPECT_EQ(DesignerSettings::load(file), DesignerSettings{});
}

TEST_F(DesignerSettingsTest, RoundTrip) {
    // Each field gets a value other than its default, so a field that save or load forgot would
    // come back as the default and fail. The values 1, 2000, 10 and 100000 sit at the ends of
    // their ranges and must pass the clamping unchanged.
    DesignerSettings s;
    s.openFolder = "/home/ann/My Shows";
    // The equals sign in the folder name must survive, since only the first one on a line
    // separates key from value.
    s.saveFolder = "/media/usb/shows=2024";
    s.background = 0x123456;
    // Durations are not clamped, so a negative one comes back as it was.
    s.duration = -20;
    s.saveAsJpeg = true;
    s.shrink = false;
    s.maxHeight = 1;
    s.maxWidth = 2000;
    s.captureTool = 0;
    s.captureDelay = 10;
    s.scrollMode = 1;
    s.scrollHeight = 100000;
    s.exportCaptions = false;
    s.stepsTarget = 2;
    ASSERT_TRUE(s.save(file).ok());
    EXPECT_EQ(DesignerSettings::load(file), s);
}

TEST_F(DesignerSettingsTest, SaveLeavesOtherSectionsAlone) {
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before save reads it.
    std::ofstream(path) << "[Startup]\nshow=0\n[TfrmDesign]\nspcol_Value=3\n";
    ASSERT_TRUE(DesignerSettings{}.save(file).ok());
    EXPECT_FALSE(readShowStartupNotice(file));
    EXPECT_EQ(file.readString("TfrmDesign", "spcol_Value", ""), "3");
    // With position 0, rfind can match only at the very start, so this is a starts-with test: the
    // old sections keep their bytes and place, then come a blank line and the first new section.
    EXPECT_EQ(readFile(path).rfind("[Startup]\nshow=0\n[TfrmDesign]\nspcol_Value=3\n\n[Files]", 0),
              0u);
}

TEST_F(DesignerSettingsTest, BooleanTwoIsWrittenBackAsOne) {
    // A non-zero integer loads as true. The struct keeps only the bool, so the 2 is lost and save
    // writes 1.
    std::ofstream(path) << "[Presentation]\nShrink=2\n";
    const DesignerSettings s = DesignerSettings::load(file);
    EXPECT_TRUE(s.shrink);
    ASSERT_TRUE(s.save(file).ok());
    EXPECT_EQ(file.readString("Presentation", "Shrink", ""), "1");
}

TEST_F(DesignerSettingsTest, SaveStopsAtTheFirstFailedWrite) {
    DesignerSettings s;
    s.openFolder = "/first";
    // One key line cannot hold a line break, so the second key in save order is the one that
    // fails.
    s.saveFolder = "/a folder\nwith a line break";
    const Status status = s.save(file);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "Unable to write to " + path.string());
    // Keys reach the disk one after another: Opendir stays written, while Savedir and the sections
    // after it are absent. A failed save is therefore not rolled back.
    EXPECT_EQ(readFile(path), "[Files]\nOpendir=/first\n");
}

TEST_F(DesignerSettingsTest, StartupNotice) {
    // With no file, the notice counts as wanted.
    EXPECT_TRUE(readShowStartupNotice(file));
    ASSERT_TRUE(writeShowStartupNotice(file, false).ok());
    EXPECT_EQ(readFile(path), "[Startup]\nshow=0\n");
    EXPECT_FALSE(readShowStartupNotice(file));
    // Opening the stream truncates the old file. Section and key match in any letter case, and the
    // word yes ends as true, the same result as no value at all.
    std::ofstream(path) << "[startup]\nSHOW=yes\n";
    EXPECT_TRUE(readShowStartupNotice(file));
}

// One file text and the change it should make to a default DesignerSettings. A change that does
// nothing means that the text is ignored, or that its result equals the default.
struct ValueCase {
    const char* name;
    const char* lines; // the file's text
    std::function<void(DesignerSettings&)> change;
};

// GoogleTest prints the parameter through this operator, so a failure names the case.
std::ostream& operator<<(std::ostream& os, const ValueCase& c) {
    return os << c.name;
}

class DesignerValue : public testing::TestWithParam<ValueCase> {};

TEST_P(DesignerValue, Loads) {
    test::TempDir dir;
    const fs::path path = dir / "parvello.ini";
    std::ofstream(path) << GetParam().lines;
    DesignerSettings expected;
    GetParam().change(expected);
    EXPECT_EQ(DesignerSettings::load(IniFile(path)), expected);
}

// Quantities outside their range move to the nearest end: MaxWidth 5000 gives 2000 and
// ScrollHeight 5 gives 100. Delay -2 becomes 0, which is the default, so its change is empty.
// Choices are not clamped: Tool 7, ScrollMode 2 and StepsTarget 3 fall back to the default,
// because the nearest choice would be a different setting. Text that is no complete integer, such
// as 12abc, or needs more than 32 bits, such as 4294967296, also gives the default.
INSTANTIATE_TEST_SUITE_P(
    Settings, DesignerValue,
    testing::Values(
        ValueCase{"hex_width", "[Presentation]\nMaxWidth=0x400\n",
                  [](DesignerSettings& s) { s.maxWidth = 1024; }},
        ValueCase{"width_clamped_high", "[Presentation]\nMaxWidth=5000\n",
                  [](DesignerSettings& s) { s.maxWidth = 2000; }},
        ValueCase{"height_clamped_low", "[Presentation]\nMaxHeight=0\n",
                  [](DesignerSettings& s) { s.maxHeight = 1; }},
        ValueCase{"negative_height", "[Presentation]\nMaxHeight=-5\n",
                  [](DesignerSettings& s) { s.maxHeight = 1; }},
        ValueCase{"dollar_hex_height", "[Presentation]\nMaxHeight=$1A\n",
                  [](DesignerSettings& s) { s.maxHeight = 26; }},
        ValueCase{"garbage_width", "[Presentation]\nMaxWidth=12abc\n", [](DesignerSettings&) {}},
        ValueCase{"named_white", "[Colors]\nBackground=clWhite\n",
                  [](DesignerSettings& s) { s.background = colours::White; }},
        ValueCase{"hex_blue", "[Colors]\nBackground=$00FF0000\n",
                  [](DesignerSettings& s) { s.background = colours::Blue; }},
        ValueCase{"word_white", "[Colors]\nBackground=white\n", [](DesignerSettings&) {}},
        ValueCase{"shrink_off", "[Presentation]\nShrink=0\n",
                  [](DesignerSettings& s) { s.shrink = false; }},
        ValueCase{"empty_shrink", "[Presentation]\nShrink=\n", [](DesignerSettings&) {}},
        ValueCase{"jpeg_two", "[Presentation]\nSaveasjpeg=2\n",
                  [](DesignerSettings& s) { s.saveAsJpeg = true; }},
        ValueCase{"negative_duration", "[Presentation]\nDuration=-5\n",
                  [](DesignerSettings& s) { s.duration = -5; }},
        ValueCase{"overflowing_duration", "[Presentation]\nDuration=4294967296\n",
                  [](DesignerSettings&) {}},
        ValueCase{"tool_zero", "[Capture]\nTool=0\n",
                  [](DesignerSettings& s) { s.captureTool = 0; }},
        ValueCase{"tool_out_of_range", "[Capture]\nTool=7\n", [](DesignerSettings&) {}},
        ValueCase{"tool_negative", "[Capture]\nTool=-1\n", [](DesignerSettings&) {}},
        ValueCase{"delay_three", "[Capture]\nDelay=3\n",
                  [](DesignerSettings& s) { s.captureDelay = 3; }},
        ValueCase{"delay_clamped_high", "[Capture]\nDelay=60\n",
                  [](DesignerSettings& s) { s.captureDelay = 10; }},
        ValueCase{"delay_clamped_low", "[Capture]\nDelay=-2\n", [](DesignerSettings&) {}},
        ValueCase{"scroll_by_hand", "[Capture]\nScrollMode=1\n",
                  [](DesignerSettings& s) { s.scrollMode = 1; }},
        ValueCase{"scroll_mode_unknown", "[Capture]\nScrollMode=2\n", [](DesignerSettings&) {}},
        ValueCase{"scroll_height_clamped_low", "[Capture]\nScrollHeight=5\n",
                  [](DesignerSettings& s) { s.scrollHeight = 100; }},
        ValueCase{"scroll_height_clamped_high", "[Capture]\nScrollHeight=9999999\n",
                  [](DesignerSettings& s) { s.scrollHeight = 100000; }},
        ValueCase{"steps_window_under_pointer", "[Capture]\nStepsTarget=1\n",
                  [](DesignerSettings& s) { s.stepsTarget = 1; }},
        ValueCase{"steps_target_unknown", "[Capture]\nStepsTarget=3\n", [](DesignerSettings&) {}},
        ValueCase{"steps_target_negative", "[Capture]\nStepsTarget=-1\n", [](DesignerSettings&) {}},
        ValueCase{"captions_off", "[Export]\nCaptions=0\n",
                  [](DesignerSettings& s) { s.exportCaptions = false; }},
        ValueCase{"folders_trimmed", "[files]\r\n OPENDIR = /srv/shows \r\nSavedir=\r\n",
                  [](DesignerSettings& s) { s.openFolder = "/srv/shows"; }},
        ValueCase{"keys_in_the_wrong_section", "[Colors]\nMaxWidth=1000\nTool=1\n",
                  [](DesignerSettings&) {}}));

} // namespace
} // namespace parvello
