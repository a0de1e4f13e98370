/*
 * Checks how overlapping grabs of a scrolling page become one tall picture. Synthetic pages with
 * recognisable rows are cut into grabs by view(), fed to ScrollStitcher in order, and the finished
 * picture is compared with the one expected() builds straight from the page. The last tests call
 * findScroll directly, to pin down which distance it picks between two grabs and when it must give
 * none.
 */
#include "capture/scroll_match.h"
#include "capture/scroll_stitcher.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace parvello::test {
namespace {

constexpr int Width = 40;

using RowLook = std::function<Rgb(int x, int y)>;

// Every row tells its number, and varies along itself so that no row is of one colour.
Rgb numbered(int x, int y) {
    // Red and green hold the low and high byte of the row number, so no two rows of a page are
    // alike and a row joined twice or left out shows up in the comparison.
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
            static_cast<std::uint8_t>(x * 7 + y * 3)};
}

Picture page(int rows, const RowLook& look = numbered) {
    Picture picture(Width, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, look(x, y));
    return picture;
}

// A fixed header or footer. The tag fills the red channel, which tells the two bands apart, and
// zero rows give an empty band that copyRows passes over.
Picture band(int rows, std::uint8_t tag) {
    return page(rows, [tag](int x, int y) {
        return Rgb{tag, static_cast<std::uint8_t>(y * 11), static_cast<std::uint8_t>(x)};
    });
}

void copyRows(const Picture& from, int fromRow, Picture& to, int toRow, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < Width; ++x)
            to.setPixel(x, toRow + y, from.pixel(x, fromRow + y));
}

// What the screen shows of `content` scrolled to `offset`, between a fixed header and footer.
Picture view(const Picture& content, int offset, int height, const Picture& header,
             const Picture& footer) {
    // The content gets what the bands leave of the height, so `offset` plus that number of rows
    // must stay within the page. With a height of 100 and bands of 12 and 9 rows, 79 rows of
    // content show.
    Picture grab(Width, height);
    copyRows(header, 0, grab, 0, header.height());
    const int shown = height - header.height() - footer.height();
    copyRows(content, offset, grab, header.height(), shown);
    copyRows(footer, 0, grab, height - footer.height(), footer.height());
    return grab;
}

// The picture a correct join must give: the first `rows` rows of the content, with the header once
// above and the footer once below.
Picture expected(const Picture& content, int rows, const Picture& header, const Picture& footer) {
    Picture whole(Width, header.height() + rows + footer.height());
    copyRows(header, 0, whole, 0, header.height());
    copyRows(content, 0, whole, header.height(), rows);
    copyRows(footer, 0, whole, header.height() + rows, footer.height());
    return whole;
}

TEST(ScrollStitcher, JoinsEveryRowOnceWithFixedBandsOnce) {
    // Rows 100 to 179 are white. Grabs at offsets 80 and 120 show 88 rows each and share only rows
    // 120 to 167, which are all white, so the shared rows fit a distance of 41 as well as the true
    // 40. The steady steps of 40 before them have to settle it.
    const Picture blanks = page(600, [](int x, int y) {
        return y >= 100 && y < 180 ? Rgb{255, 255, 255} : numbered(x, y);
    });
    const struct {
        const char* name;
        Picture content;
        int headerRows, footerRows;
        std::vector<int> offsets; // where the content stands at each grab
    } cases[] = {
        {"even steps", page(600), 0, 0, {0, 30, 60, 90, 120}},
        {"uneven steps", page(600), 0, 0, {0, 13, 70, 71, 140}},
        {"header and footer", page(600), 12, 9, {0, 25, 50, 75}},
        {"only a header", page(600), 20, 0, {0, 40, 80}},
        {"blank lines at the seams", blanks, 6, 6, {0, 40, 80, 120, 160, 200}},
        {"end of the page: a short last step", page(200), 10, 10, {0, 50, 100, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture header = band(c.headerRows, 200);
        const Picture footer = band(c.footerRows, 90);
        constexpr int Height = 100;
        ScrollStitcher stitcher(20000);
        // Each offset lies less than one view past the one before, so neighbouring grabs share
        // rows. The repeated grab after the loop must add nothing, or the height below would come
        // out too large.
        for (const int offset : c.offsets)
            ASSERT_EQ(stitcher.add(view(c.content, offset, Height, header, footer)),
                      ScrollStitcher::Step::Added)
                << offset;
        // The content stops moving at the end.
        ASSERT_EQ(stitcher.add(view(c.content, c.offsets.back(), Height, header, footer)),
                  ScrollStitcher::Step::Unmoved);
        const int shown = Height - c.headerRows - c.footerRows;
        // The last grab reaches from its offset down by one view. For "header and footer" that is
        // 75 + 79 = 154 content rows, and 175 with the bands.
        const int rows = c.offsets.back() + shown;
        EXPECT_EQ(stitcher.height(), rows + c.headerRows + c.footerRows);
        const Picture result = stitcher.finish();
        EXPECT_TRUE(result == expected(c.content, rows, header, footer));
    }
}

TEST(ScrollStitcher, RefusesToGuessAndKeepsWhatWasJoined) {
    const Picture content = page(400);
    ScrollStitcher stitcher(20000);
    const Picture none(Width, 0);
    ASSERT_EQ(stitcher.add(view(content, 0, 80, none, none)), ScrollStitcher::Step::Added);
    ASSERT_EQ(stitcher.add(view(content, 30, 80, none, none)), ScrollStitcher::Step::Added);
    // Something else entirely (another window came up): no distance fits.
    const Picture other = page(80, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * y), 3, static_cast<std::uint8_t>(y * 5)};
    });
    // A failed match is an answer and not the end of the stitcher: the calls after it still
    // compare with what was joined before.
    EXPECT_EQ(stitcher.add(other), ScrollStitcher::Step::NoMatch);
    // Scrolled back by hand: passed over when asked to, refused otherwise.
    EXPECT_EQ(stitcher.add(view(content, 10, 80, none, none), true),
              ScrollStitcher::Step::ScrolledBack);
    EXPECT_EQ(stitcher.add(view(content, 10, 80, none, none)), ScrollStitcher::Step::NoMatch);
    // Offsets 0 and 30 with 80 rows each give 110 rows. The three refused grabs have left no
    // trace.
    EXPECT_TRUE(stitcher.finish() == expected(content, 110, none, none));
}

TEST(ScrollStitcher, StopsAtTheHeightLimitWithTheFooterKept) {
    const Picture content = page(1000);
    const Picture header = band(5, 200);
    const Picture footer = band(7, 90);
    ScrollStitcher stitcher(150);
    ScrollStitcher::Step step = ScrollStitcher::Step::Added;
    // Each view shows 88 content rows, so the heights go 100, 140 and then 180, which passes 150
    // at offset 80 and ends the loop. The bound of 500 only keeps a stitcher that never stops from
    // running off the page.
    for (int offset = 0; offset < 500 && step == ScrollStitcher::Step::Added; offset += 40)
        step = stitcher.add(view(content, offset, 100, header, footer));
    EXPECT_EQ(step, ScrollStitcher::Step::LimitReached);
    // This view shares no rows with the earlier ones, yet the answer is still the limit and not
    // NoMatch: once reached, the limit holds.
    EXPECT_EQ(stitcher.add(view(content, 600, 100, header, footer)),
              ScrollStitcher::Step::LimitReached);
    EXPECT_EQ(stitcher.height(), 150);
    // The limit counts the bands too, so 150 - 5 - 7 = 138 content rows remain and the last step
    // is cut short to make room for the footer.
    EXPECT_TRUE(stitcher.finish() == expected(content, 150 - 12, header, footer));
}

TEST(FindScroll, PrefersTheDistanceOfThePreviousSteps) {
    // Rows repeat every 10: distances 7, 17 and 27 all fit the same pair of grabs.
    const Picture periodic = page(300, [](int x, int y) { return numbered(x, y % 10); });
    const Picture none(Width, 0);
    const Picture a = view(periodic, 0, 60, none, none);
    const Picture b = view(periodic, 17, 60, none, none);
    const struct {
        std::optional<int> expected;
        int found;
    } cases[] = {{std::nullopt, 7}, {17, 17}, {26, 27}, {5, 7}};
    // Without an expected distance the smallest fit wins. Otherwise it is the nearest one: 26 is 1
    // away from 27 but 9 from 17, and 5 is nearest to 7.
    for (const auto& c : cases) {
        const std::optional<ScrollMatch> match = findScroll(a, b, {c.expected, {}, false});
        ASSERT_TRUE(match);
        EXPECT_EQ(match->shift, c.found);
    }
}

TEST(FindScroll, MatchesBlendedRowsAndNeverAStretchOfOneColour) {
    const Picture content = page(300);
    const Picture none(Width, 0);
    const Picture a = view(content, 0, 60, none, none);
    Picture b = view(content, 20, 60, none, none);
    // A smooth-scrolling blend leaves rows a little off, and a caret blinks in one of them.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < Width; ++x) {
            Rgb p = b.pixel(x, y);
            // Flipping the two lowest bits changes blue by 1 or 3 in each pixel, so no row is
            // exactly equal any more and only a comparison with some tolerance can match.
            p.b = static_cast<std::uint8_t>(p.b ^ 3);
            b.setPixel(x, y, p);
        }
    // With a shift of 20, rows 0 to 39 of `b` overlap `a`, so row 30 is among the compared rows
    // and its one wrong pixel must not spoil the match.
    b.setPixel(5, 30, {255, 0, 255});
    const std::optional<ScrollMatch> blended = findScroll(a, b);
    ASSERT_TRUE(blended);
    EXPECT_EQ(blended->shift, 20);

    const Picture white = page(60, [](int, int) { return Rgb{255, 255, 255}; });
    Picture whiteWithLine = white;
    for (int x = 0; x < Width; ++x)
        whiteWithLine.setPixel(x, 59, {0, 0, 0});
    EXPECT_EQ(findScroll(white, white)->shift, 0);
    // The two grabs still agree in 59 white rows at distance 0, but rows of one colour look the
    // same at other distances too and so prove nothing.
    EXPECT_FALSE(findScroll(whiteWithLine, white));
}

} // namespace
} // namespace parvello::test
