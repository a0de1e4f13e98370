// libwmf plays the metafile into its gd drawing device. That device leaves ellipses and chords
// unfilled (it fills rectangles, polygons and pies), so their solid fills are drawn here, into
// its pixels, before it draws their outlines.

#include "imaging/codecs/wmf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>
}

namespace parvello {

namespace {

constexpr double DrawingDpi = 96.0;

// Ends libwmf's session however the drawing ends.
struct Session {
    wmfAPI* api = nullptr;
    bool opened = false;
    ~Session() {
        if (api) {
            if (opened)
                wmf_mem_close(api);
            wmf_api_destroy(api);
        }
    }
};

using DrawArc = void (*)(wmfAPI*, wmfDrawArc_t*);

// What the fills need during playing, kept in the session's user data.
struct Fills {
    wmf_gd_t* device = nullptr;
    DrawArc ellipse = nullptr;
    DrawArc chord = nullptr;
};

enum class Shape { Ellipse, Chord };

// Fills the ellipse of the arc's box, or its chord: the part cut off by the line from the arc's
// start to its end on the side of the arc. In libwmf's device space (y down) an arc runs from
// its start to its end with the angle growing. Only solid brushes are filled.
void fill(wmfAPI* api, const wmfDrawArc_t* arc, Shape shape) {
    const Fills& fills = *static_cast<const Fills*>(api->user_data);
    const wmf_gd_t& device = *fills.device;
    const wmfBrush* brush = arc->dc->brush;
    // While playing, the picture is known to the device's own data alone, whose first member
    // it is; libwmf hands it out only once the playing is over.
    void* image = device.gd_data ? *static_cast<void* const*>(device.gd_data) : nullptr;
    if (!brush || brush->lbStyle != BS_SOLID || !image)
        return;
    int* pixels = wmf_gd_image_pixels(image);
    const double boundsWidth = device.bbox.BR.x - device.bbox.TL.x;
    const double boundsHeight = device.bbox.BR.y - device.bbox.TL.y;
    if (!pixels || boundsWidth <= 0 || boundsHeight <= 0)
        return;
    const int width = static_cast<int>(device.width);
    const int height = static_cast<int>(device.height);
    // In pixels, as libwmf's device places the outline: the box's corners rounded down.
    const double scaleX = width / boundsWidth;
    const double scaleY = height / boundsHeight;
    const double left = std::floor((arc->TL.x - device.bbox.TL.x) * scaleX);
    const double right = std::floor((arc->BR.x - device.bbox.TL.x) * scaleX);
    const double top = std::floor((arc->TL.y - device.bbox.TL.y) * scaleY);
    const double bottom = std::floor((arc->BR.y - device.bbox.TL.y) * scaleY);
    const double cx = (left + right) / 2;
    const double cy = (top + bottom) / 2;
    const double rx = std::abs(right - left) / 2;
    const double ry = std::abs(bottom - top) / 2;
    if (rx <= 0 || ry <= 0)
        return;

    // The chord's line joins the points where the radials of the start and the end meet the
    // ellipse; a point of the arc between them tells the chord's side of it.
    const auto onEllipse = [rx, ry](double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        const double r = 1 / std::sqrt(c * c / (rx * rx) + s * s / (ry * ry));
        return std::pair(r * c, r * s);
    };
    const double start = std::atan2(arc->start.y * scaleY, arc->start.x * scaleX);
    double sweep = std::atan2(arc->end.y * scaleY, arc->end.x * scaleX) - start;
    while (sweep <= 0)
        sweep += 2 * std::numbers::pi;
    const auto [sx, sy] = onEllipse(start);
    const auto [ex, ey] = onEllipse(start + sweep);
    // Structured bindings are copied in by name: clang 14 cannot capture them.
    const auto side = [sx = sx, sy = sy, ex = ex, ey = ey](double x, double y) {
        return (ex - sx) * (y - sy) - (ey - sy) * (x - sx);
    };
    const auto [mx, my] = onEllipse(start + sweep / 2);
    const bool arcSide = side(mx, my) > 0;

    const wmfRGB& colour = brush->lbColor;
    const int value = colour.r << 16 | colour.g << 8 | colour.b;
    for (int y = std::max(0, static_cast<int>(std::min(top, bottom)));
         y <= std::min(height - 1, static_cast<int>(std::max(top, bottom))); ++y) {
        const double dy = y - cy;
        for (int x = std::max(0, static_cast<int>(std::min(left, right)));
             x <= std::min(width - 1, static_cast<int>(std::max(left, right))); ++x) {
            const double dx = x - cx;
            if ((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry) > 1)
                continue;
            if (shape == Shape::Chord && (side(dx, dy) > 0) != arcSide)
                continue;
            pixels[static_cast<std::size_t>(y) * device.width + static_cast<std::size_t>(x)] =
                value;
        }
    }
}

// libwmf's own fill of these shapes paints them over in white; with the brush hidden from it,
// it draws their outlines alone.
void outline(wmfAPI* api, wmfDrawArc_t* arc, DrawArc draw) {
    wmfBrush* brush = arc->dc->brush;
    const U16 style = brush ? brush->lbStyle : BS_NULL;
    if (brush)
        brush->lbStyle = BS_NULL;
    draw(api, arc);
    if (brush)
        brush->lbStyle = style;
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* arc) {
    fill(api, arc, Shape::Ellipse);
    outline(api, arc, static_cast<const Fills*>(api->user_data)->ellipse);
}

void drawChord(wmfAPI* api, wmfDrawArc_t* arc) {
    fill(api, arc, Shape::Chord);
    outline(api, arc, static_cast<const Fills*>(api->user_data)->chord);
}

std::uint8_t blendOnWhite(int channel, int alpha) {
    // gd's alpha runs from 0 (opaque) to 127 (transparent).
    return static_cast<std::uint8_t>((channel * (127 - alpha) + 255 * alpha) / 127);
}

} // namespace

Result<Picture> renderWindowsMetafile(ByteView data) {
    if (data.size() < 18)
        return Error{"the metafile is too short"};
    // libwmf reads from a buffer it may not change, but takes it without const.
    std::vector<unsigned char> buffer(data.begin(), data.end());

    Session session;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_gd_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&session.api, flags, &options) != wmf_E_None)
        return Error{"the metafile reader could not start"};
    Fills fills;
    fills.device = WMF_GD_GetData(session.api);
    auto* functions = static_cast<wmfFunctionReference*>(session.api->function_reference);
    fills.ellipse = functions->draw_ellipse;
    fills.chord = functions->draw_chord;
    functions->draw_ellipse = drawEllipse;
    functions->draw_chord = drawChord;
    session.api->user_data = &fills;
    if (wmf_mem_open(session.api, buffer.data(), static_cast<long>(buffer.size())) != wmf_E_None)
        return Error{"this is not a Windows Metafile"};
    session.opened = true;

    wmfD_Rect bounds;
    if (wmf_scan(session.api, 0, &bounds) != wmf_E_None)
        return Error{"the metafile is damaged"};
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_display_size(session.api, &width, &height, DrawingDpi, DrawingDpi) != wmf_E_None)
        return Error{"the metafile has no size"};
    if (width < 1 || height < 1 || width > static_cast<unsigned>(MaxPictureSide) ||
        height > static_cast<unsigned>(MaxPictureSide) ||
        static_cast<std::uint64_t>(width) * height > MaxPicturePixels)
        return Error{"the metafile's size is out of range"};

    wmf_gd_t* device = WMF_GD_GetData(session.api);
    device->type = wmf_gd_image;
    device->bbox = bounds;
    device->width = width;
    device->height = height;
    if (wmf_play(session.api, 0, &bounds) != wmf_E_None || !device->gd_image)
        return Error{"the metafile could not be drawn"};

    const int* pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels)
        return Error{"the metafile could not be drawn"};
    Picture picture(static_cast<int>(width), static_cast<int>(height));
    for (unsigned y = 0; y < height; ++y) {
        std::uint8_t* out = picture.row(static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, out += 3) {
            const int p = pixels[static_cast<std::size_t>(y) * width + x];
            const int alpha = (p >> 24) & 0x7f;
            out[0] = blendOnWhite((p >> 16) & 0xff, alpha);
            out[1] = blendOnWhite((p >> 8) & 0xff, alpha);
            out[2] = blendOnWhite(p & 0xff, alpha);
        }
    }
    return picture;
}

} // namespace parvello
