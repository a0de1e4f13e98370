/*
 * Checks where a picture lands on a printed page, in device dots, and which layouts are refused. A
 * layout, a page and a picture go through placePicture, and deviceRect turns the result into dots;
 * the preview takes the same path with a page of lower resolution. The cases share one printer and
 * one picture, so the expected numbers can be worked out by hand.
 */
#include "output/printing/print_placement.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

// A printer of 600 dots per inch with an 8 x 11 inch printable area, an 800 x 600 picture at
// 96 dots per inch, margins of 1 inch.
constexpr PrintPage Printer{600, 600, 4800.0 / 600, 6600.0 / 600};
// At its own size the picture is 800 / 96 = 8.33 inches wide, a little more than the 8 inches of
// the page.
constexpr PrintPicture Photo{800, 600, 96, 96};

struct Case {
    const char* name;
    PrintSizeMode mode;
    PrintAlign horizontal, vertical;
    Rect expected; // inclusive
};

TEST(PrintPlacement, DeviceRectanglesOfTheSizeModes) {
    using enum PrintAlign;
    // The margins leave 3600 x 5400 dots from 600, 600. Fitted to that width the picture is 2700
    // high, so centred it starts at 600 + (5400 - 2700) / 2 = 1950 and ends at 4649. At normal
    // size it is 5000 x 3750 dots and starts at 600 + (3600 - 5000) / 2 = -100, off the page.
    const Case cases[] = {
        {"fit, centre", PrintSizeMode::FitToPage, Centre, Centre, {600, 1950, 4199, 4649}},
        {"normal, centre", PrintSizeMode::Normal, Centre, Centre, {-100, 1425, 4899, 5174}},
        {"stretch", PrintSizeMode::StretchToPage, Centre, Centre, {600, 600, 4199, 5999}},
        {"2 x 2, top left", PrintSizeMode::Specified, Start, Start, {600, 600, 1799, 1799}},
        {"2 x 2, bottom right", PrintSizeMode::Specified, End, End, {3000, 4800, 4199, 5999}},
        {"fit, top right", PrintSizeMode::FitToPage, End, Start, {600, 600, 4199, 3299}},
    };
    for (const Case& c : cases) {
        PrintLayout layout;
        layout.mode = c.mode;
        layout.horizontal = c.horizontal;
        layout.vertical = c.vertical;
        auto rect = deviceRect(placePicture(layout, Printer, Photo), Printer);
        ASSERT_TRUE(rect.ok()) << c.name;
        EXPECT_EQ(*rect, c.expected) << c.name;
    }
}

TEST(PrintPlacement, PreviewPageUsesTheScaledResolution) {
    const PreviewPage preview = previewPage(381, 398, 4800, 6600, 600, 600, PrintLayout{});
    EXPECT_EQ(preview.width, 285);
    EXPECT_EQ(preview.height, 392);
    EXPECT_EQ(preview.page.dpiX, 35);
    EXPECT_EQ(preview.page.dpiY, 35);
    // One inch of margin is 35 dots here, so the frame ends at 285 - 35 = 250 and 392 - 35 = 357.
    EXPECT_EQ(preview.frame, (Rect{35, 35, 250, 357}));
    auto rect = deviceRect(placePicture(PrintLayout{}, preview.page, Photo), preview.page);
    ASSERT_TRUE(rect.ok());
    EXPECT_EQ(rect->Left, 35) << "the picture fills the width between the margins";

    // A margin far beyond the integer range is held at a thousand million, as converting 1e300
    // straight to an integer is undefined. A page without width gives an empty preview.
    PrintLayout huge;
    huge.left = 1e300;
    EXPECT_EQ(previewPage(381, 398, 4800, 6600, 600, 600, huge).frame.Left, 1'000'000'000);
    EXPECT_EQ(previewPage(381, 398, 0, 6600, 600, 600, PrintLayout{}).width, 0);
}

TEST(PrintPlacement, OutOfRangeSizeIndexMeansFitToPage) {
    EXPECT_EQ(printSizeModeFromIndex(3), PrintSizeMode::Specified);
    EXPECT_EQ(printSizeModeFromIndex(0), PrintSizeMode::Normal);
    EXPECT_EQ(printSizeModeFromIndex(-1), PrintSizeMode::FitToPage);
    EXPECT_EQ(printSizeModeFromIndex(4), PrintSizeMode::FitToPage);
}

TEST(PrintPlacement, AbsurdLayoutsAreRefusedWithAReason) {
    struct Bad {
        const char* name;
        PrintLayout layout;
        const char* says;
    };
    // Starts from the default layout, which is printable, so each case shows only the change that
    // spoils it.
    const auto with = [](auto change) {
        PrintLayout layout;
        change(layout);
        return layout;
    };
    // Left and right margins of 4 inches use up the whole 8 inch width, so even exactly nothing
    // left counts as no room.
    const Bad cases[] = {
        {"negative margin", with([](PrintLayout& l) { l.left = -1; }), "negative"},
        {"margins wider than the page", with([](PrintLayout& l) { l.left = l.right = 4; }),
         "no room"},
        {"huge margin", with([](PrintLayout& l) { l.top = 1e300; }), "no room"},
        {"gamma 0", with([](PrintLayout& l) { l.gamma = 0; }), "gamma"},
        {"negative gamma", with([](PrintLayout& l) { l.gamma = -2; }), "gamma"},
        {"zero width", with([](PrintLayout& l) {
             l.mode = PrintSizeMode::Specified;
             l.specifiedWidth = 0;
         }),
         "greater than 0"},
        {"huge size", with([](PrintLayout& l) {
             l.mode = PrintSizeMode::Specified;
             l.specifiedWidth = 1e12;
         }),
         "too large"},
    };
    for (const Bad& c : cases) {
        const Status status = checkPrintable(c.layout, Printer, Photo);
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_NE(status.error().message.find(c.says), std::string::npos)
            << c.name << ": " << status.error().message;
    }
    EXPECT_TRUE(checkPrintable(PrintLayout{}, Printer, Photo).ok());
    PrintLayout cut;
    cut.mode = PrintSizeMode::Normal;
    EXPECT_TRUE(checkPrintable(cut, Printer, Photo).ok()) << "partly off the page still prints";
}

} // namespace
} // namespace parvello
