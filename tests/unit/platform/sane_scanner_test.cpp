/*
 * Checks the scanner from makeSaneScanner() by scanning the virtual devices of SANE's `test`
 * backend and comparing the pictures with what those devices draw. The fixture's configure()
 * writes dll.conf and test.conf into a shared folder and points SANE_CONFIG_DIR at it; scan() then
 * acquires from test:0. A test has to call configure() before the scan that is to see the
 * settings. The parameterised suites feed tables of options and device settings through one test
 * body, and gridMismatches() computes the expected grid, so no reference pictures are stored.
 */
#include "platform/sane/scanner.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// SANE's test backend leaks a buffer in its reader thread and is unloaded before the leak check,
// so the leak cannot be told apart from ours by name: the sanitizer build checks these tests for
// everything but leaks.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime finds this function by its unmangled name and reads the options from
    // the returned string at start-up, before main() runs.
    return "detect_leaks=0";
}
#endif

namespace parvello {
namespace {

// SANE reads SANE_CONFIG_DIR once per process, so all tests share one configuration folder,
// and each test writes its own configuration there; every scan starts SANE afresh and reads it.
const test::TempDir& configFolder() {
    // A static local is made on first use and destroyed at exit, so the path stays the same from
    // the first test to the last.
    static const test::TempDir folder;
    return folder;
}

// A SANE configuration with the `test` backend as the only scanner: its virtual devices scan
// computed pictures.
class SaneTestDevice : public testing::Test {
protected:
    // The folder outlives a single test, so the defaults are written again here; otherwise a
    // setting such as three-pass would carry over into the next test.
    void SetUp() override { configure({}); }

    // Starts from a full set of defaults, lets `changes` replace or add settings, and rewrites
    // both files whole. Values are written as given, so the quotes around a test-picture name are
    // part of the string. An empty `backends` leaves SANE with no backend to load.
    void configure(const std::map<std::string, std::string>& changes,
                   const char* backends = "test") {
        std::map<std::string, std::string> settings = {
            {"number_of_devices", "2"},
            {"mode", "Gray"},
            {"depth", "8"},
            {"resolution_min", "1.0"},
            {"resolution_max", "1200.0"},
            {"resolution_quant", "1.0"},
            {"resolution", "50.0"},
            {"test-picture", "\"Grid\""},
            {"geometry_min", "0.0"},
            {"geometry_max", "200.0"},
            {"geometry_quant", "1.0"},
            {"tl_x", "0.0"},
            {"tl_y", "0.0"},
            {"br_x", "80.0"},
            {"br_y", "100.0"},
        };
        // Indexing covers both cases: test-picture replaces its default, while three-pass, which
        // has none, is added.
        for (const auto& [key, value] : changes)
            settings[key] = value;
        const test::TempDir& folder = configFolder();
        std::ofstream(folder / "dll.conf") << backends << '\n';
        std::ofstream conf(folder / "test.conf");
        for (const auto& [key, value] : settings)
            conf << key << ' ' << value << '\n';
        conf.close();
        ::setenv("SANE_CONFIG_DIR", folder.path().c_str(), 1);
    }

    Result<Picture> scan(const ScanOptions& options, const ScanProgress& progress = {}) {
        return scanner->acquire("test:0", options, progress);
    }

    // Made together with the fixture, before SetUp() has written a configuration. That works
    // because settings are read at each scan, and it lets a test call configure() between two
    // scans of the same scanner.
    std::unique_ptr<Scanner> scanner = makeSaneScanner();
};

// 80 x 100 mm at 50 dpi.
constexpr int GridWidth = 157;
// Fractions are cut off, not rounded: 80 / 25.4 * 50 = 157.48 gives 157, and 100 / 25.4 * 50 =
// 196.85 gives 196.
constexpr int GridHeight = 196;

// The test device's grid: squares of 10 mm, white at the top left. Pixels within `margin` of a
// square's edge are left out, where the device rounds its own way; so are rows from `rows` on.
int gridMismatches(const Picture& picture, double margin = 2, int rows = MaxPictureSide) {
    // At 50 dpi a square measures 50 * 10 / 25.4 = 19.69 pixels, so its edges fall between pixels
    // and fx and fy count squares with a fraction.
    const double square = picture.dpiX() * 10 / 25.4;
    int mismatches = 0;
    for (int y = 0; y < std::min(rows, picture.height()); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double fx = x / square;
            const double fy = y / square;
            // The distance to the nearer edge, turned back into pixels. At 50 dpi, x = 20 gives f
            // = 1.016, which is 0.3 pixels past an edge and left out; x = 30 gives 1.524, which is
            // 9.4 pixels away and compared.
            const auto nearEdge = [&](double f) {
                const double inside = f - std::floor(f);
                return std::min(inside, 1 - inside) * square < margin;
            };
            if (nearEdge(fx) || nearEdge(fy))
                continue;
            // Squares alternate as on a chessboard: x = 30, y = 10 at 50 dpi lies in column 1, row
            // 0, and the odd sum makes it black.
            const bool white = (int(fx) + int(fy)) % 2 == 0;
            const Rgb expected = white ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
            if (picture.pixel(x, y) != expected)
                ++mismatches;
        }
    }
    return mismatches;
}

// The default number_of_devices is 2, so exactly test:0 and test:1 must be listed, in this order.
// The model only has to be non-empty.
TEST_F(SaneTestDevice, ListsTheVirtualDevices) {
    const auto devices = scanner->devices();
    ASSERT_TRUE(devices) << devices.error().message;
    ASSERT_EQ(devices->size(), 2u);
    EXPECT_EQ((*devices)[0].name, "test:0");
    EXPECT_EQ((*devices)[1].name, "test:1");
    EXPECT_EQ((*devices)[0].vendor, "Noname");
    EXPECT_FALSE((*devices)[0].model.empty());
}

// One row of the grid table: what is asked of the scanner, how the virtual device is set up, and
// the form of the picture that must come back. `name` becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct GridCase {
    const char* name;
    ScanOptions options;
    std::map<std::string, std::string> device;
    PixelFormat format;
    int width;
    int height;
};

class SaneGrid : public SaneTestDevice, public testing::WithParamInterface<GridCase> {};

TEST_P(SaneGrid, ScansTheGridInEveryForm) {
    const GridCase& c = GetParam();
    configure(c.device);
    const auto picture = scan(c.options);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->format(), c.format);
    EXPECT_EQ(picture->width(), c.width);
    EXPECT_EQ(picture->height(), c.height);
    // A resolution of 0 in the options leaves the device at its configured 50 dpi, and the picture
    // must carry that number instead of the 0.
    EXPECT_EQ(picture->dpiX(), c.options.resolution ? c.options.resolution : 50);
    EXPECT_EQ(picture->dpiY(), picture->dpiX());
    // The size of the squares follows from the picture's own dpi, so a resolution that does not
    // match the pixels fails here as well.
    EXPECT_EQ(gridMismatches(*picture), 0);
}

// Colour and grey scans both come back as Rgb24, whatever their depth, and line art as Mono1. A
// three-pass device sends one frame per colour in the given order, which must not change the
// picture. PaddedLines takes 7 pixels off each line, 157 - 7 = 150. SmallReads limits a read to
// 333 bytes, a little over two lines of 157, so reads end inside lines. At 100 dpi the size is
// 314.96 x 393.70, cut to 314 x 393.
INSTANTIATE_TEST_SUITE_P(
    Forms, SaneGrid,
    testing::Values(
        GridCase{"Color8", {ScanMode::Color, 8}, {}, PixelFormat::Rgb24, GridWidth, GridHeight},
        GridCase{"Color16", {ScanMode::Color, 16}, {}, PixelFormat::Rgb24, GridWidth, GridHeight},
        GridCase{"Gray8", {ScanMode::Gray, 8}, {}, PixelFormat::Rgb24, GridWidth, GridHeight},
        GridCase{"Gray16", {ScanMode::Gray, 16}, {}, PixelFormat::Rgb24, GridWidth, GridHeight},
        GridCase{"Lineart", {ScanMode::Lineart}, {}, PixelFormat::Mono1, GridWidth, GridHeight},
        GridCase{"ThreePass8",
                 {ScanMode::Color, 8},
                 {{"three-pass", "true"}, {"three-pass-order", "BGR"}},
                 PixelFormat::Rgb24,
                 GridWidth,
                 GridHeight},
        GridCase{"ThreePass16",
                 {ScanMode::Color, 16},
                 {{"three-pass", "true"}, {"three-pass-order", "GRB"}},
                 PixelFormat::Rgb24,
                 GridWidth,
                 GridHeight},
        GridCase{"PaddedLines",
                 {ScanMode::Color, 8},
                 {{"ppl-loss", "7"}},
                 PixelFormat::Rgb24,
                 GridWidth - 7,
                 GridHeight},
        GridCase{"SmallReads",
                 {ScanMode::Gray, 8},
                 {{"read-limit", "true"}, {"read-limit-size", "333"}},
                 PixelFormat::Rgb24,
                 GridWidth,
                 GridHeight},
        GridCase{"Resolution100", {ScanMode::Color, 8, 100}, {}, PixelFormat::Rgb24, 314, 393}),
    [](const auto& info) { return std::string(info.param.name); });

// The width must be near 110 / 25.4 * 50 = 216.5 pixels, so 216 and 217 both pass. The height is
// not given in advance: the scan runs until the device stops, which must be after the 196 rows of
// an ordinary scan.
TEST_F(SaneTestDevice, HandScannerWithoutAKnownHeight) {
    configure({{"hand-scanner", "true"}});
    const auto picture = scan({ScanMode::Gray, 8});
    ASSERT_TRUE(picture) << picture.error().message;
    // A hand scanner is 11 cm wide.
    EXPECT_NEAR(picture->width(), 110 / 25.4 * 50, 1);
    EXPECT_GT(picture->height(), GridHeight);
    // Further down the device's rows drift from whole squares of 10 mm.
    EXPECT_EQ(gridMismatches(*picture, 2, GridHeight), 0);
}

struct PixelAt {
    int x;
    int y;
    Rgb colour;
};

// Works like GridCase, but lists single pixels to compare instead of a size and a format.
struct PatternCase {
    const char* name;
    ScanOptions options;
    std::map<std::string, std::string> device;
    std::vector<PixelAt> pixels;
};

class SaneColourPattern : public SaneTestDevice, public testing::WithParamInterface<PatternCase> {};

// The colour pattern shows a mix-up of channels, frames or byte order: at 8 bits it has rows of
// red, green and blue squares inside a grey frame; at 16 bits the red channel holds
// (x - 4) * 256 + (y - 4) inside the frame.
TEST_P(SaneColourPattern, KeepsEachColourInItsChannel) {
    // The parameter is const and shared, so the picture's name is added to a copy of its settings.
    std::map<std::string, std::string> device = GetParam().device;
    device["test-picture"] = "\"Color pattern\"";
    configure(device);
    const auto picture = scan(GetParam().options);
    ASSERT_TRUE(picture) << picture.error().message;
    ASSERT_EQ(picture->format(), PixelFormat::Rgb24);
    for (const PixelAt& p : GetParam().pixels)
        EXPECT_EQ(picture->pixel(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

// The three coloured pixels lie 10 rows apart in one column, each in a square of another colour.
// Swapped channels or frames would give at least two of them the wrong colour.
const std::vector<PixelAt> pattern8 = {{0, 0, {85, 85, 85}},
                                       {3, 3, {0, 0, 0}},
                                       {3, 8, {255, 0, 0}},
                                       {3, 18, {0, 255, 0}},
                                       {3, 28, {0, 0, 255}}};
// 11782 and 37567 of 65535; read in the wrong byte order they would be 6 and 190.
const std::vector<PixelAt> pattern16 = {
    {0, 0, {85, 85, 85}}, {50, 10, {46, 0, 0}}, {150, 195, {146, 0, 0}}};

// At 16 bits, (50, 10) holds (50 - 4) * 256 + (10 - 4) = 11782, which scales to 46 of 255, and
// (150, 195) holds 146 * 256 + 191 = 37567, which scales to 146. The three-pass rows expect the
// same pixels although the frames arrive in another order.
INSTANTIATE_TEST_SUITE_P(
    Forms, SaneColourPattern,
    testing::Values(PatternCase{"Color8", {ScanMode::Color, 8}, {}, pattern8},
                    PatternCase{"Color16", {ScanMode::Color, 16}, {}, pattern16},
                    PatternCase{"ThreePassGBR",
                                {ScanMode::Color, 8},
                                {{"three-pass", "true"}, {"three-pass-order", "GBR"}},
                                pattern8},
                    PatternCase{"ThreePassBRG16",
                                {ScanMode::Color, 16},
                                {{"three-pass", "true"}, {"three-pass-order", "BRG"}},
                                pattern16}),
    [](const auto& info) { return std::string(info.param.name); });

// `picture` is the backend's name for its picture, without the quotes; the test adds them for the
// configuration.
struct SolidCase {
    const char* name;
    ScanOptions options;
    const char* picture;
    PixelFormat format;
    Rgb colour;
};

class SaneSolid : public SaneTestDevice, public testing::WithParamInterface<SolidCase> {};

// The device draws its 1-bit colour grid in a way of its own, so 1-bit colour is checked here.
TEST_P(SaneSolid, ScansSolidPicturesWithTheRightColour) {
    configure({{"test-picture", std::string("\"") + GetParam().picture + "\""}});
    const auto scanned = scan(GetParam().options);
    ASSERT_TRUE(scanned) << scanned.error().message;
    // The scan area is the default one, so the expected picture has the grid's size. The two are
    // compared whole: a single differing pixel fails the test.
    Picture expected(GridWidth, GridHeight, GetParam().format);
    expected.fill(GetParam().colour);
    EXPECT_TRUE(*scanned == expected);
}

// Black and white are the two ends of the range. A 1-bit sample must become 0 or 255, and a full
// 16-bit sample must reach 255 and not stop short of it.
INSTANTIATE_TEST_SUITE_P(
    Pictures, SaneSolid,
    testing::Values(
        SolidCase{
            "LineartBlack", {ScanMode::Lineart}, "Solid black", PixelFormat::Mono1, {0, 0, 0}},
        SolidCase{"LineartWhite",
                  {ScanMode::Lineart},
                  "Solid white",
                  PixelFormat::Mono1,
                  {255, 255, 255}},
        SolidCase{
            "Color1Black", {ScanMode::Color, 1}, "Solid black", PixelFormat::Rgb24, {0, 0, 0}},
        SolidCase{"Color1White",
                  {ScanMode::Color, 1},
                  "Solid white",
                  PixelFormat::Rgb24,
                  {255, 255, 255}},
        SolidCase{"Gray16White",
                  {ScanMode::Gray, 16},
                  "Solid white",
                  PixelFormat::Rgb24,
                  {255, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// Scans once with all colours in one frame and once with three frames, since progress has to count
// across frames and not start again with each.
TEST_F(SaneTestDevice, ReportsProgressUpToTheWholePicture) {
    for (const bool threePass : {false, true}) {
        configure({{"read-limit", "true"},
                   {"read-limit-size", "4096"},
                   {"three-pass", threePass ? "true" : "false"}});
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        const auto picture = scan({ScanMode::Color, 8}, [&](std::uint64_t read, std::uint64_t all) {
            calls.emplace_back(read, all);
            return true;
        });
        ASSERT_TRUE(picture) << picture.error().message;
        // That is 157 * 196 * 3 = 92316 bytes. In three passes a frame brings only 30772 of them,
        // yet the callback must be told the full sum from its first call on.
        const std::uint64_t whole = std::uint64_t{GridWidth} * GridHeight * 3;
        // At 4096 bytes a read at most, 92316 bytes take at least 23 reads, so a handful of calls
        // is a low bar.
        ASSERT_GT(calls.size(), 3u);
        for (std::size_t i = 1; i < calls.size(); ++i)
            EXPECT_LT(calls[i - 1].first, calls[i].first);
        for (const auto& call : calls)
            EXPECT_EQ(call.second, whole);
        EXPECT_EQ(calls.back().first, whole);
    }
}

// The callback agrees four times and declines on the fifth call. A count of exactly 5 shows that
// it is not called again after it has said no.
TEST_F(SaneTestDevice, CancelsWhenProgressSaysSoAndScansAgainAfterwards) {
    configure({{"read-limit", "true"}, {"read-limit-size", "1000"}});
    int calls = 0;
    const auto cancelled =
        scan({ScanMode::Color, 8}, [&](std::uint64_t, std::uint64_t) { return ++calls < 5; });
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(scanWasCancelled(cancelled.error())) << cancelled.error().message;
    EXPECT_EQ(calls, 5);

    // The same scanner must still work: a cancelled scan may not leave the device in a state that
    // blocks the next one.
    const auto again = scan({ScanMode::Color, 8});
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(gridMismatches(*again), 0);
}

TEST_F(SaneTestDevice, TakesTheFirstDeviceWhenNoneIsNamed) {
    const auto picture = scanner->acquire("", {ScanMode::Gray, 8}, {});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->width(), GridWidth);
}

// With no backend in dll.conf, devices() succeeds with an empty list, while acquire() has nothing
// to scan from and fails with NoScannerMessage.
TEST_F(SaneTestDevice, SaysSoWhenNoScannerIsAvailable) {
    configure({}, "");
    const auto devices = scanner->devices();
    ASSERT_TRUE(devices) << devices.error().message;
    EXPECT_TRUE(devices->empty());
    const auto picture = scanner->acquire("", {}, {});
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().message, NoScannerMessage);
}

// Only test:0 and test:1 exist. The message must hold the wanted name in quotes; the rest of its
// wording is left open.
TEST_F(SaneTestDevice, NamesADeviceThatCannotBeOpened) {
    const auto picture = scanner->acquire("test:7", {}, {});
    ASSERT_FALSE(picture);
    EXPECT_NE(picture.error().message.find("\"test:7\""), std::string::npos)
        << picture.error().message;
}

struct StatusCase {
    const char* status;
    const char* message;
};

class SaneReadStatus : public SaneTestDevice, public testing::WithParamInterface<StatusCase> {};

// The scan starts normally and the backend then returns the configured status from its reads, so
// the error has to travel from the reading loop to the caller.
TEST_P(SaneReadStatus, PassesOnWhatTheScannerReports) {
    configure({{"read-status-code", std::string("\"") + GetParam().status + "\""}});
    const auto picture = scan({ScanMode::Color, 8});
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().message, GetParam().message);
}

// Faults of the device keep SANE's own text behind a fixed opening, while a cancelled status gets
// the plain message for a cancelled scan. The status names serve as test names unchanged, as they
// hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, SaneReadStatus,
                         testing::Values(StatusCase{"SANE_STATUS_JAMMED",
                                                    "The scanner reported: Document feeder jammed"},
                                         StatusCase{"SANE_STATUS_COVER_OPEN",
                                                    "The scanner reported: Scanner cover is open"},
                                         StatusCase{"SANE_STATUS_CANCELLED",
                                                    "The scan was cancelled"}),
                         [](const auto& info) { return std::string(info.param.status); });

} // namespace
} // namespace parvello
