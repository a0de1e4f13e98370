#pragma once

// The arithmetic of the editor's zoom: reading the zoom box, showing a zoom, fitting the picture
// into the view, and turning a point of the view into a pixel of the picture.

#include <string>
#include <string_view>

namespace parvello {

struct ZoomBoxInput {
    enum class Kind {
        Fit,       // the text "Fit"
        Zoom,      // a percentage to apply
        Unchanged, // a number of 0 or less
        Invalid,   // not a number; `message` says so
    };
    Kind kind = Kind::Unchanged;
    double percent = 0;
    std::string message;
};

// The box's text once typed: "Fit", or a decimal number whose whole part is the zoom in percent.
// An empty box changes nothing.
ZoomBoxInput readZoomBox(std::string_view text);

// The zoom as the box shows it: at most 15 significant digits, no trailing zeros (100, 37.5,
// 83.3333333333333).
std::string formatZoom(double percent);

// The zoom that shows all of a picture in a view of the given outer size with a border of
// edgeX, edgeY on each side; 0 for an empty picture.
double fitZoom(int viewWidth, int viewHeight, int edgeX, int edgeY, int pictureWidth,
               int pictureHeight);

// The zoom at which the picture is `width` pixels wide; 0 for an empty picture.
double widthZoom(int width, int pictureWidth);

// Keeps the zoomed picture within sizes a window can scroll: the larger side at most 2^24 view
// pixels, and the zoom above 0.
double limitZoom(double percent, int pictureWidth, int pictureHeight);

// The picture pixel under a view coordinate: `gap` is the distance from the view's edge to the
// picture when it is centred, `scroll` the scroll position in view pixels. Truncated towards zero.
int viewToPicture(int viewPosition, int gap, int scroll, double percent);

} // namespace parvello
