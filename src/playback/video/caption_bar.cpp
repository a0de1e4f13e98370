/*
 * Paints a caption bar with a raised panel and one centred line of text across the full width of a
 * picture. drawCaptionBar() draws with cairo and Pango on a surface of its own, then copies the
 * result over the canvas rows from `top` on. The label passes through oneLine() first, so that
 * Pango receives valid text without line breaks.
 */
#include "playback/video/caption_bar.h"

#include "presentation/label_text.h"

#include <algorithm>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>

namespace parvello {

namespace {

// The panel's place in the bar, as in the show player's tool bar.
constexpr int PanelTop = 3;
// The panel covers rows 3 to 33 of the bar; a bar lower than 34 rows cuts off its bottom edge.
constexpr int PanelHeight = 31;
constexpr int PanelMargin = 5;
constexpr int TextPixels = 13;

// One deleter serves all four handle types; the pointer's type picks the release call.
struct CairoDelete {
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
    void operator()(cairo_t* p) const { cairo_destroy(p); }
    void operator()(PangoLayout* p) const { g_object_unref(p); }
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};

// Expects a valid code point, as it checks neither surrogates nor the upper limit. U+20AC becomes
// E2 82 AC.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Pango takes well-formed UTF-8 only, and the bar holds one line: damaged bytes become U+FFFD
// and every kind of line break a space.
std::string oneLine(std::string_view label) {
    std::string text;
    for (char32_t c : codePointsOf(label)) {
        const bool lineBreak = c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 ||
                               c == 0x2028 || c == 0x2029;
        appendUtf8(lineBreak ? U' ' : c, text);
    }
    return text;
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double grey) {
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

} // namespace

void drawCaptionBar(Picture& canvas, int top, int height, std::string_view label) {
    const int width = canvas.width();
    // Cuts the bar at the canvas's lower edge; `top` itself must not be negative.
    height = std::min(height, canvas.height() - top);
    if (width <= 0 || height <= 0)
        return;
    std::unique_ptr<cairo_surface_t, CairoDelete> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    std::unique_ptr<cairo_t, CairoDelete> cr(cairo_create(surface.get()));
    // A failed surface also puts the context made from it into an error state, so this one check
    // covers both.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return;

    const double face = 240.0 / 255.0;
    cairo_set_source_rgb(cr.get(), face, face, face);
    cairo_paint(cr.get());

    const int panelWidth = width - 2 * PanelMargin;
    // A panel of two pixels or less has no room inside its edges, so the bar stays plain.
    if (panelWidth > 2) {
        // A raised panel: light on the top and left edge, shadow on the bottom and right.
        cairo_set_line_width(cr.get(), 1.0);
        // Half-pixel positions centre a one-pixel line on a pixel column: 5.5 fills column 5,
        // while 5.0 would blur over columns 4 and 5.
        const double left = PanelMargin + 0.5;
        const double right = PanelMargin + panelWidth - 0.5;
        const double upper = PanelTop + 0.5;
        const double lower = PanelTop + PanelHeight - 0.5;
        line(cr.get(), left, upper, right, upper, 1.0);
        line(cr.get(), left, upper, left, lower, 1.0);
        line(cr.get(), left, lower, right, lower, 160.0 / 255.0);
        line(cr.get(), right, upper, right, lower, 160.0 / 255.0);

        std::unique_ptr<PangoLayout, CairoDelete> layout(pango_cairo_create_layout(cr.get()));
        std::unique_ptr<PangoFontDescription, CairoDelete> font(
            pango_font_description_from_string("Sans Bold"));
        // An absolute size is in pixels, so the font resolution does not change it.
        pango_font_description_set_absolute_size(font.get(), TextPixels * PANGO_SCALE);
        pango_layout_set_font_description(layout.get(), font.get());
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
        // Leaves four pixels on each side, matching the start of the text at PanelMargin + 4. A
        // negative width would mean no limit to Pango and switch off centring and the ellipsis.
        const int textWidth = std::max(1, panelWidth - 8);
        pango_layout_set_width(layout.get(), textWidth * PANGO_SCALE);
        const std::string text = oneLine(label);
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        int inkWidth = 0;
        int inkHeight = 0;
        // This is the logical size, so letters without descenders do not shift the line. A height
        // of 17 puts its top at 3 + (31 - 17) / 2 = 10.
        pango_layout_get_pixel_size(layout.get(), &inkWidth, &inkHeight);
        // Keeps tall glyphs from painting over the panel's edges.
        cairo_rectangle(cr.get(), PanelMargin + 1, PanelTop + 1, panelWidth - 2, PanelHeight - 2);
        cairo_clip(cr.get());
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_move_to(cr.get(), PanelMargin + 4, PanelTop + (PanelHeight - inkHeight) / 2.0);
        pango_cairo_show_layout(cr.get(), layout.get());
    }
    // Pending drawing must be finished before the pixels are read directly.
    cairo_surface_flush(surface.get());

    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed four times the width, so rows are found by it.
        // Each pixel is a native 32-bit word with red in bits 16 to 23; the canvas must hold three
        // bytes per pixel.
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* out = canvas.row(top + y);
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = static_cast<std::uint8_t>(in[x] >> 16);
            out[1] = static_cast<std::uint8_t>(in[x] >> 8);
            out[2] = static_cast<std::uint8_t>(in[x]);
        }
    }
}

} // namespace parvello
