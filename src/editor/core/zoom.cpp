/*
 * Reads a typed zoom, works out zooms that fit a picture into a given room, and maps view
 * positions back to picture pixels. Zooms are in percent, 100 being one view pixel for one picture
 * pixel, and no state is kept between calls. viewToPicture divides by the zoom, so it needs a
 * value above 0, which limitZoom's result always is.
 */
#include "editor/core/zoom.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace parvello {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

ZoomBoxInput readZoomBox(std::string_view text) {
    if (text == "Fit")
        return {ZoomBoxInput::Kind::Fit, 0, {}};
    // An emptied box keeps the zoom it had.
    if (text.empty())
        return {ZoomBoxInput::Kind::Unchanged, 0, {}};
    std::string_view number = text;
    while (!number.empty() && isBlank(number.front()))
        number.remove_prefix(1);
    while (!number.empty() && isBlank(number.back()))
        number.remove_suffix(1);
    const std::string copy(number);
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const double value = copy.empty() ? 0 : std::strtod(copy.c_str(), &end);
    // Only plain decimals count: no hexadecimal, infinities or "nan" that strtod also takes.
    const bool plain = !copy.empty() && copy.find_first_not_of("0123456789.+-eE") == copy.npos;
    // "1-2" passes the character test, but strtod stops after the 1 and leaves `end` short of the
    // text's end. Text of blanks alone also ends up here.
    if (!plain || end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value))
        return {ZoomBoxInput::Kind::Invalid, 0,
                "'" + std::string(text) + "' is not a valid floating point value"};
    // 37.9 becomes 37, while 0.9 becomes 0 and so leaves the zoom unchanged.
    const double whole = std::trunc(value);
    if (whole <= 0)
        return {ZoomBoxInput::Kind::Unchanged, 0, {}};
    return {ZoomBoxInput::Kind::Zoom, whole, {}};
}

std::string formatZoom(double percent) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", percent);
    return text;
}

double fitZoom(int viewWidth, int viewHeight, int edgeX, int edgeY, int pictureWidth,
               int pictureHeight) {
    if (pictureWidth < 1 || pictureHeight < 1)
        return 0;
    const double byHeight = (viewHeight - 2.0 * edgeY) * 100.0 / pictureHeight;
    const double byWidth = (viewWidth - 2.0 * edgeX) * 100.0 / pictureWidth;
    return std::min(byHeight, byWidth);
}

double widthZoom(int width, int pictureWidth) {
    if (pictureWidth < 1)
        return 0;
    return static_cast<double>(width) / pictureWidth * 100.0;
}

double limitZoom(double percent, int pictureWidth, int pictureHeight) {
    constexpr double largestSide = 16777216.0;
    const int side = std::max({pictureWidth, pictureHeight, 1});
    const double highest = largestSide * 100.0 / side;
    // At the lowest zoom the whole picture still covers one view pixel.
    const double lowest = 100.0 / side;
    // Written as a negation so that a NaN, which fails every comparison, also gives the lowest
    // zoom. For a 1000 x 500 picture the limits are 0.1 and 1677721.6.
    if (!(percent > lowest))
        return lowest;
    return std::min(percent, highest);
}

int viewToPicture(int viewPosition, int gap, int scroll, double percent) {
    return static_cast<int>(std::trunc((viewPosition - gap + scroll) * 100.0 / percent));
}

} // namespace parvello
