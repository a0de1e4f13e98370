#include "capture/pointing_hand_cursor.h"

#include <QBitmap>
#include <QImage>
#include <array>

namespace parvello {

namespace {

// A hand whose index finger points up and to the left: '#' black, '.' white, ' ' transparent.
constexpr int Side = 32;
constexpr std::array<const char*, Side> Art = {
    "####                            ", "#...#                           ",
    "#....#          ##              ", "#.....#      ###..#             ",
    " #.....#    #..#...#            ", "  #.....# ###...#...#           ",
    "   #.....#...#...#...#          ", "    #.....#...#.......#         ",
    "     #.....#...#.......#        ", "      #.....#...........#       ",
    "       #.....#...........#      ", "        #.................#     ",
    "         #.................#    ", "        #..##..............#    ",
    "       #....##............#     ", "       #.....##...........#     ",
    "       #......#..........#      ", "        #...............#       ",
    "         #.............#        ", "          #...........#         ",
    "           #...##....#          ", "            ###  ####           ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

} // namespace

QCursor pointingHandCursor() {
    QImage shape(Side, Side, QImage::Format_MonoLSB);
    QImage mask(Side, Side, QImage::Format_MonoLSB);
    // Index 1 is black: the bitmaps' "set" colour.
    for (QImage* image : {&shape, &mask})
        image->setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const char c = Art[static_cast<std::size_t>(y)][x];
            // A set shape bit is black where the mask is set, a clear one white.
            shape.setPixel(x, y, c == '#' ? 1 : 0);
            mask.setPixel(x, y, c == ' ' ? 0 : 1);
        }
    // The hot spot is the finger tip, the top-left pixel.
    return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(mask), 0, 0);
}

} // namespace parvello
