#include "imaging/codecs/jpeg_frame_size.h"

#include "imaging/codecs/exif.h"

namespace parvello {

std::optional<FrameSize> jpegFrameSize(ByteView data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // the image data begins before any frame header
        const std::size_t length = static_cast<std::size_t>(data[at + 2] << 8 | data[at + 3]);
        if (length < 2)
            return std::nullopt;
        // Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > data.size())
                return std::nullopt;
            const int height = data[at + 5] << 8 | data[at + 6];
            const int width = data[at + 7] << 8 | data[at + 8];
            if (width == 0 || height == 0)
                return std::nullopt;
            // The decoder turns the picture upright.
            if (swapsSides(exifOrientation(jpegExif(data))))
                return FrameSize{height, width};
            return FrameSize{width, height};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace parvello
