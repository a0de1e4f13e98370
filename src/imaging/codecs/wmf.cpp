#include "imaging/codecs/wmf.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/gd.h>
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
