#include "imaging/ops/colour_reduction.h"

#include "imaging/ops/colour_count.h"

#include <algorithm>
#include <libimagequant.h>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

namespace parvello {

namespace {

struct AttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

Error quantiserError(const char* step, liq_error code) {
    return Error{"Colour reduction failed: the quantiser could not " + std::string(step) +
                 " (error " + std::to_string(static_cast<int>(code)) + ")"};
}

// The quantiser asks for rows as RGBA; handing them out on request spares a 4-bytes-per-pixel
// copy of the whole picture. It may ask from several threads at once.
void rgbaRow(liq_color rowOut[], int row, int width, void* userInfo) {
    const auto* picture = static_cast<const Picture*>(userInfo);
    const std::uint8_t* p = picture->row(row);
    for (int x = 0; x < width; ++x, p += 3)
        rowOut[x] = liq_color{p[0], p[1], p[2], 255};
}

// The quantiser's OpenMP threads started from this thread, for one call.
class QuantiserThreads {
public:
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
    if (countColours(picture, static_cast<std::size_t>(colours)) <=
        static_cast<std::size_t>(colours))
        return Status::success();

    const QuantiserThreads oneThread(1);
    const std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr)
        return Error{"Colour reduction failed: out of memory"};
    if (const liq_error e = liq_set_max_colors(attr.get(), colours); e != LIQ_OK)
        return quantiserError("take the colour count", e);
    if (const liq_error e = liq_set_speed(attr.get(), effort.speed); e != LIQ_OK)
        return quantiserError("take its speed", e);

    const std::unique_ptr<liq_image, ImageDeleter> image(liq_image_create_custom(
        attr.get(), rgbaRow, &picture, picture.width(), picture.height(), 0.0));
    if (!image)
        return Error{"Colour reduction failed: the quantiser did not accept the picture"};

    liq_result* raw = nullptr;
    if (const liq_error e = liq_image_quantize(image.get(), attr.get(), &raw); e != LIQ_OK)
        return quantiserError("find a palette", e);
    const std::unique_ptr<liq_result, ResultDeleter> result(raw);
    liq_set_dithering_level(result.get(), effort.dithering);

    const std::size_t pixels =
        static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    thread_local std::vector<std::uint8_t> indices;
    indices.resize(pixels);
    if (const liq_error e =
            liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size());
        e != LIQ_OK)
        return quantiserError("map the picture to its palette", e);

    const liq_palette* palette = liq_get_palette(result.get());
    std::uint8_t rgb[256][3] = {};
    for (unsigned i = 0; i < palette->count && i < 256; ++i) {
        rgb[i][0] = palette->entries[i].r;
        rgb[i][1] = palette->entries[i].g;
        rgb[i][2] = palette->entries[i].b;
    }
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
