/*
 * Reduces a true-colour picture in place to a limited palette found by libimagequant. A picture
 * already within the limit is left alone; otherwise the palette comes from all pixels or from a
 * quarter of them, with large flat colours pinned in it. The pixels are then mapped either by
 * remapToPalette or by the library, and stay three bytes each. Pixels are written only once
 * nothing further can fail, so an error leaves the picture as it was.
 */
#include "imaging/ops/colour_reduction.h"

#include "imaging/ops/colour_count.h"
#include "imaging/ops/flat_colours.h"
#include "imaging/ops/palette_remap.h"

#include <algorithm>
#include <libimagequant.h>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

namespace parvello {

namespace {

// The library's objects must go back through its own destroy functions; with these deleters every
// early return below frees what was made so far.
struct AttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};

// A flat colour must fill this share of the picture to be kept in the palette exactly.
constexpr double FlatColourShare = 0.0005;

// `step` completes the sentence after "could not", so it starts with a plain verb.
Error quantiserError(const char* step, liq_error code) {
    return Error{"Colour reduction failed: the quantiser could not " + std::string(step) +
                 " (error " + std::to_string(static_cast<int>(code)) + ")"};
}

// The quantiser asks for rows as RGBA; handing them out on request spares a 4-bytes-per-pixel
// copy of the whole picture. It may ask from several threads at once.
void rgbaRow(liq_color rowOut[], int row, int width, void* userInfo) {
    // The pointer is the picture given when the image was created. It is only read here, so
    // simultaneous calls do not disturb each other.
    const auto* picture = static_cast<const Picture*>(userInfo);
    const std::uint8_t* p = picture->row(row);
    for (int x = 0; x < width; ++x, p += 3)
        rowOut[x] = liq_color{p[0], p[1], p[2], 255};
}

// One pixel of every 2 x 2, taken from alternating corners so that thin lines in either
// direction are still met.
Picture sampledQuarter(const Picture& picture) {
    Picture quarter;
    quarter.reset(picture.width() / 2, 0);
    quarter.resizeRows(picture.height() / 2);
    for (int y = 0; y < quarter.height(); ++y) {
        std::uint8_t* out = quarter.row(y);
        for (int x = 0; x < quarter.width(); ++x, out += 3) {
            // Output pixels (0,0), (1,0), (0,1) and (1,1) come from columns and rows (0,0), (2,1),
            // (1,2) and (3,3). The added 1 stays inside the picture because halving rounds down;
            // an odd last row or column is never sampled.
            const std::uint8_t* in = picture.row(2 * y + (x & 1)) + 3 * (2 * x + (y & 1));
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    return quarter;
}

// The quantiser's OpenMP threads started from this thread, for one call.
class QuantiserThreads {
public:
    // The old limit is read before the new one is set, so that the destructor can put it back for
    // later OpenMP work on this thread.
    explicit QuantiserThreads(int threads) : m_previous(omp_get_max_threads()) {
        omp_set_num_threads(threads);
    }
    ~QuantiserThreads() { omp_set_num_threads(m_previous); }
    QuantiserThreads(const QuantiserThreads&) = delete;
    QuantiserThreads& operator=(const QuantiserThreads&) = delete;

private:
    int m_previous;
};

} // namespace

Status reduceColours(Picture& picture, int maxColours, Dithering dithering) {
    return reduceColours(picture, maxColours,
                         dithering == Dithering::On ? DitheredEffort : PlainEffort);
}

Status reduceColours(Picture& picture, int maxColours, QuantiserEffort effort) {
    if (picture.isNull() || picture.isMono())
        return Status::success();
    const int colours = std::clamp(maxColours, MinPaletteColours, MaxPaletteColours);
    // Counting stops at the first colour over the limit: for 16 colours, the 17th is enough to go
    // on.
    if (countColours(picture, static_cast<std::size_t>(colours)) <=
        static_cast<std::size_t>(colours))
        return Status::success();

    // It needs a name: an unnamed object would be destroyed at once and restore the old thread
    // count before the quantiser runs.
    const QuantiserThreads oneThread(1);
    const std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr)
        return Error{"Colour reduction failed: out of memory"};
    if (const liq_error e = liq_set_max_colors(attr.get(), colours); e != LIQ_OK)
        return quantiserError("take the colour count", e);
    if (const liq_error e = liq_set_speed(attr.get(), effort.speed); e != LIQ_OK)
        return quantiserError("take its speed", e);

    // The quantiser sees the whole picture when it finds the palette from all pixels or maps
    // the picture itself.
    const bool sampled = effort.sampled && picture.width() >= 2 && picture.height() >= 2;
    // Stays null when the sample supplies the palette and remapToPalette does the mapping; neither
    // branch that uses it is reached then. A side of 1 pixel rules sampling out, as its half would
    // be 0.
    std::unique_ptr<liq_image, ImageDeleter> image;
    if (!sampled || !effort.ownMapping) {
        // The image keeps a pointer to the picture and fetches rows later, so the pixels must not
        // change until the library has finished mapping.
        image.reset(liq_image_create_custom(attr.get(), rgbaRow, &picture, picture.width(),
                                            picture.height(), 0.0));
        if (!image)
            return Error{"Colour reduction failed: the quantiser did not accept the picture"};
    }

    // The number of flat colours is capped at the palette size, so they cannot ask for more
    // entries than there are. In a picture of 1920 x 1080, the share of 0.0005 is about 1037
    // pixels.
    const std::vector<Rgb> flat =
        effort.flatColours > 0
            ? flatColours(picture, std::min(effort.flatColours, colours), FlatColourShare)
            : std::vector<Rgb>();
    liq_result* raw = nullptr;
    if (sampled) {
        // A quarter of the pixels is enough to place the palette; the flat colours are kept
        // exactly whatever the sample holds.
        const Picture quarter = sampledQuarter(picture);
        // The cast only satisfies the callback's untyped pointer, as rgbaRow does not write. Being
        // declared after `quarter`, the sample is destroyed before the pixels it points to.
        const std::unique_ptr<liq_image, ImageDeleter> sample(
            liq_image_create_custom(attr.get(), rgbaRow, const_cast<Picture*>(&quarter),
                                    quarter.width(), quarter.height(), 0.0));
        const std::unique_ptr<liq_histogram, HistogramDeleter> histogram(
            liq_histogram_create(attr.get()));
        if (!sample || !histogram)
            return Error{"Colour reduction failed: out of memory"};
        if (const liq_error e = liq_histogram_add_image(histogram.get(), attr.get(), sample.get());
            e != LIQ_OK)
            return quantiserError("count the colours", e);
        for (const Rgb& c : flat)
            if (const liq_error e = liq_histogram_add_fixed_color(
                    histogram.get(), liq_color{c.r, c.g, c.b, 255}, 0.0);
                e != LIQ_OK)
                return quantiserError("keep a flat colour", e);
        if (const liq_error e = liq_histogram_quantize(histogram.get(), attr.get(), &raw);
            e != LIQ_OK)
            return quantiserError("find a palette", e);
    } else {
        for (const Rgb& c : flat)
            if (const liq_error e =
                    liq_image_add_fixed_color(image.get(), liq_color{c.r, c.g, c.b, 255});
                e != LIQ_OK)
                return quantiserError("keep a flat colour", e);
        if (const liq_error e = liq_image_quantize(image.get(), attr.get(), &raw); e != LIQ_OK)
            return quantiserError("find a palette", e);
    }
    // Both branches leave their result in `raw`; it is owned from here on, before any further
    // return.
    const std::unique_ptr<liq_result, ResultDeleter> result(raw);
    liq_set_dithering_level(result.get(), effort.dithering);

    if (effort.ownMapping) {
        // The palette belongs to the result and lives only as long as it does; its colours are
        // copied out, without alpha since every pixel was handed over opaque.
        const liq_palette* palette = liq_get_palette(result.get());
        std::vector<Rgb> entries;
        for (unsigned i = 0; i < palette->count && i < 256; ++i)
            entries.push_back(
                Rgb{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
        if (entries.empty())
            return Error{"Colour reduction failed: the quantiser found no colours"};
        remapToPalette(picture, entries, effort.dithering);
        return Status::success();
    }

    // Both sides are widened before multiplying, so a large picture does not overflow an int.
    const std::size_t pixels =
        static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    // Kept per thread so that later calls can reuse the memory. One byte per pixel is enough for
    // up to 256 palette entries.
    thread_local std::vector<std::uint8_t> indices;
    indices.resize(pixels);
    // The indices go to a separate buffer because the library may still be fetching rows from the
    // picture while it maps.
    if (const liq_error e =
            liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size());
        e != LIQ_OK)
        return quantiserError("map the picture to its palette", e);

    // Read after the mapping, because the library may refine the palette while it remaps; colours
    // fetched earlier might not match the indices.
    const liq_palette* palette = liq_get_palette(result.get());
    std::uint8_t rgb[256][3] = {};
    for (unsigned i = 0; i < palette->count && i < 256; ++i) {
        rgb[i][0] = palette->entries[i].r;
        rgb[i][1] = palette->entries[i].g;
        rgb[i][2] = palette->entries[i].b;
    }
    // The indices are packed without row padding, so one pointer runs through all rows while `p`
    // starts afresh on each.
    const std::uint8_t* index = indices.data();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3, ++index) {
            const std::uint8_t* c = rgb[*index];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
    }
    return Status::success();
}

} // namespace parvello
