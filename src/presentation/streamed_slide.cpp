/*
 * Builds a shrunk slide and its thumbnail from decoded rows. start() fixes both sizes and sets up
 * a resampler for each, row() passes 24-bit rows to a handoff whose callback feeds them to both,
 * and finish() ends the handoff before collecting the pictures. If start() refuses, nothing is set
 * up and the other calls must not be made.
 */
#include "presentation/streamed_slide.h"

#include "presentation/slide_sizes.h"

#include <algorithm>

namespace parvello {

bool StreamedSlide::start(const PictureShape& shape) {
    const auto size = shrunkSize(shape.width, shape.height, m_settings);
    if (!size || !*size)
        return false; // the whole-picture path keeps it, or says why it cannot shrink it
    const FrameSize full = **size;
    m_shape = shape;
    m_slide.emplace(shape.width, shape.height, full.width, full.height, ResampleFilter::Lanczos3);
    // The thumbnail is scaled from the source rows, not from the shrunk slide. Without a scaled
    // size, finish() frames the slide instead.
    if (const auto thumbnail = scaledThumbnailSize(
            m_settings.thumbnailWidth, m_settings.thumbnailHeight, full.width, full.height))
        m_thumbnail.emplace(shape.width, shape.height, thumbnail->width, thumbnail->height,
                            ResampleFilter::Lanczos3);
    if (shape.format == PixelFormat::Mono1)
        m_rgb.resize(static_cast<std::size_t>(shape.width) * 3);
    // The shrinking runs beside the decoding, which then costs little more than the decoding.
    m_handoff = std::make_unique<RowHandoff>(static_cast<std::size_t>(shape.width) * 3,
                                             [this](const std::uint8_t* rgb) {
                                                 m_slide->pushRow(rgb);
                                                 if (m_thumbnail)
                                                     m_thumbnail->pushRow(rgb);
                                             });
    return true;
}

void StreamedSlide::row(const std::uint8_t* pixels) {
    if (m_shape.format == PixelFormat::Mono1) {
        // As a black-and-white picture becomes 24-bit before it is shrunk.
        for (int x = 0; x < m_shape.width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const bool white = (pixels[x >> 3] >> (7 - (x & 7))) & 1;
            std::fill_n(m_rgb.begin() + 3 * x, 3, white ? 255 : 0);
        }
        pixels = m_rgb.data();
    }
    m_handoff->push(pixels);
}

Result<PreparedSlide> StreamedSlide::finish() {
    // Must come first, since the handoff's callback changes the streams read below.
    m_handoff->finish();
    if (m_slide->rowsIn() != m_shape.height)
        return Error{"the file is truncated"};
    PreparedSlide slide;
    slide.record.duration = m_settings.duration;
    slide.record.saveAsJpeg = m_settings.saveAsJpeg ? 1 : 0;
    slide.full = m_slide->take(m_shape.dpiX, m_shape.dpiY);
    // Framing draws the finished slide, so slide.full has to be taken before this.
    slide.thumbnail = m_thumbnail
                          ? m_thumbnail->take(m_shape.dpiX, m_shape.dpiY)
                          : framedThumbnail(slide.full, m_settings.thumbnailWidth,
                                            m_settings.thumbnailHeight, m_settings.background);
    slide.record.width = slide.full.width();
    slide.record.height = slide.full.height();
    return slide;
}

} // namespace parvello
