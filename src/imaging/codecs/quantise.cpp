/*
 * Reduces a colour picture to a palette and one index per pixel using libimagequant. The library
 * pulls rows through a callback that widens them to opaque RGBA, builds a palette, then maps the
 * pixels to it with dithering. Each library object is held by a smart pointer, so an early return
 * on failure frees what was made so far.
 */
#include "imaging/codecs/quantise.h"

#include <cassert>
#include <libimagequant.h>
#include <memory>

namespace parvello::codecs {

namespace {

struct LiqDelete {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// libimagequant asks for rows as RGBA, possibly from several threads at once.
void rgbaRow(liq_color out[], int y, int width, void* user) {
    // Only reads the picture and keeps no state between calls, as simultaneous calls need.
    const auto& picture = *static_cast<const Picture*>(user);
    const std::uint8_t* in = picture.row(y);
    for (int x = 0; x < width; ++x, in += 3)
        out[x] = liq_color{in[0], in[1], in[2], 255};
}

} // namespace

// Takes colour pictures only, because rgbaRow reads three bytes per pixel.
Result<IndexedPicture> quantise(const Picture& picture, int maxColours) {
    assert(!picture.isMono());
    const Error failed{"the colours of the picture cannot be reduced"};
    const Picture& rgb = picture;
    std::unique_ptr<liq_attr, LiqDelete> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColours) != LIQ_OK)
        return failed;
    // The image keeps a pointer to the picture, which must outlive it. The const_cast merely fits
    // the callback's void pointer.
    std::unique_ptr<liq_image, LiqDelete> image(liq_image_create_custom(
        attr.get(), rgbaRow, const_cast<Picture*>(&rgb), rgb.width(), rgb.height(), 0));
    if (!image)
        return failed;
    liq_result* quantised = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK)
        return failed;
    std::unique_ptr<liq_result, LiqDelete> result(quantised);
    liq_set_dithering_level(result.get(), 1.0f);

    IndexedPicture indexed;
    indexed.indices.resize(static_cast<std::size_t>(rgb.width()) *
                           static_cast<std::size_t>(rgb.height()));
    if (liq_write_remapped_image(result.get(), image.get(), indexed.indices.data(),
                                 indexed.indices.size()) != LIQ_OK)
        return failed;
    // Read after remapping, which may still adjust the palette. The result owns it, so the entries
    // are copied out.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        indexed.palette.push_back(
            Rgb{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return indexed;
}

} // namespace parvello::codecs
