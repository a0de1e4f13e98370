/*
 * Turns a stored picture upright by walking over the upright picture and fetching each of its
 * pixels from the stored one. orientationFromTag makes the orientation from a tag number,
 * swapsSides settles the new width and height, and SourceOf gives the stored place of each upright
 * pixel. Since the loop runs over the target, each upright pixel is written exactly once.
 */
#include "imaging/codecs/orientation.h"

#include <algorithm>
#include <cstring>

namespace parvello {

namespace {

// Pixels are copied in square tiles, so that a quarter turn reads and writes each tile's rows
// while they are still in the cache.
constexpr int Tile = 64;

// Where the upright picture's pixel (x, y) lies in the stored picture of w x h.
struct SourceOf {
    Orientation orientation;
    int w;
    int h;

    void operator()(int x, int y, int& sx, int& sy) const {
        switch (orientation) {
        case Orientation::TopLeft:
            sx = x, sy = y;
            break;
        case Orientation::TopRight:
            sx = w - 1 - x, sy = y;
            break;
        case Orientation::BottomRight:
            sx = w - 1 - x, sy = h - 1 - y;
            break;
        case Orientation::BottomLeft:
            sx = x, sy = h - 1 - y;
            break;
        case Orientation::LeftTop:
            sx = y, sy = x;
            break;
        case Orientation::RightTop:
            // In a stored picture 3 wide and 2 high, upright (0, 0) comes from (0, 1), so the
            // bottom left corner moves to the top left.
            sx = y, sy = h - 1 - x;
            break;
        case Orientation::RightBottom:
            sx = w - 1 - y, sy = h - 1 - x;
            break;
        case Orientation::LeftBottom:
            sx = w - 1 - y, sy = x;
            break;
        }
    }
};

} // namespace

Orientation orientationFromTag(int value) {
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::TopLeft;
}

bool swapsSides(Orientation orientation) {
    // Relies on the enum's numbering: values 5 to 8 are the ones for which SourceOf takes sx from
    // y.
    return static_cast<int>(orientation) >= 5;
}

Picture applyOrientation(Picture stored, Orientation orientation) {
    if (orientation == Orientation::TopLeft || stored.isNull())
        return stored;
    const bool swap = swapsSides(orientation);
    const int width = swap ? stored.height() : stored.width();
    const int height = swap ? stored.width() : stored.height();
    Picture upright(width, height, stored.format());
    upright.setDpi(swap ? stored.dpiY() : stored.dpiX(), swap ? stored.dpiX() : stored.dpiY());
    const SourceOf source{orientation, stored.width(), stored.height()};
    // std::min cuts the last tiles short: a width of 100 gives columns 0 to 63, then 64 to 99.
    for (int top = 0; top < height; top += Tile)
        for (int left = 0; left < width; left += Tile)
            for (int y = top; y < std::min(top + Tile, height); ++y) {
                std::uint8_t* out = upright.row(y);
                for (int x = left; x < std::min(left + Tile, width); ++x) {
                    int sx = 0;
                    int sy = 0;
                    source(x, y, sx, sy);
                    // Mono pixels share bytes and must move bit by bit; the others are three whole
                    // bytes.
                    if (stored.isMono())
                        upright.setBit(x, y, stored.bit(sx, sy));
                    else
                        std::memcpy(out + 3 * x, stored.row(sy) + 3 * sx, 3);
                }
            }
    return upright;
}

} // namespace parvello
