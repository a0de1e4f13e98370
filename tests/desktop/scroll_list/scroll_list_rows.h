#pragma once

// What the scroll test list window shows, for the window and for the test that checks the
// stitched picture.

namespace parvello::test {

struct ListColour {
    int r = 0, g = 0, b = 0;
};

inline constexpr int ScrollListRows = 300;
inline constexpr int ScrollListRowHeight = 24;
inline constexpr int ScrollListWidth = 360;
inline constexpr int ScrollListViewHeight = 400;
inline constexpr int ScrollListBandHeight = 40;
inline constexpr ListColour ScrollListHeader{20, 40, 160};
inline constexpr ListColour ScrollListFooter{160, 30, 30};

// A colour for every row, no two alike and none like the bands.
inline ListColour rowColour(int row) {
    return {(row * 53 + 17) % 256, (row * 97 + 101) % 200 + 50,
            (row / 2 * 29 + row % 2 * 128) % 256};
}

} // namespace parvello::test
