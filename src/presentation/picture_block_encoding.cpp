// Making picture blocks needs the general encoders, which readers of presentations do without.
//
// Blocks are deflated with libdeflate, which makes the same kind of zlib stream as zlib at a
// quarter of the processor time.

#include "presentation/picture_block.h"

#include <libdeflate.h>
#include <memory>

namespace parvello {

namespace {

struct CompressorDelete {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// Each thread keeps its compressor, whose tables are costly to set up for every slide.
libdeflate_compressor* blockCompressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDelete> compressor(
        libdeflate_alloc_compressor(BlockDeflateLevel));
    return compressor.get();
}

Status deflateWithLibdeflate(ByteView data, Bytes& out) {
    libdeflate_compressor* compressor = blockCompressor();
    if (!compressor)
        return Error{"Cannot start the compression"};
    out.resize(libdeflate_zlib_compress_bound(compressor, data.size()));
    const std::size_t size =
        libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size());
    if (size == 0)
        return Error{"Cannot compress the picture"};
    out.resize(size);
    return {};
}

} // namespace

Status encodePictureBlock(const Picture& picture, BlockFormat format, Bytes& out) {
    if (format == BlockFormat::Jpeg) {
        EncodeOptions options;
        options.jpegQuality = SlideJpegQuality;
        // JPEG blocks are always colour (YCbCr), also for a black-and-white slide.
        auto jpeg = picture.isMono() ? encodePicture(picture.toRgb24(), ImageFormat::Jpeg, options)
                                     : encodePicture(picture, ImageFormat::Jpeg, options);
        if (!jpeg)
            return jpeg.error();
        out = std::move(*jpeg);
        return {};
    }
    auto bmp = encodePicture(picture, ImageFormat::Bmp);
    if (!bmp)
        return bmp.error();
    return deflateWithLibdeflate(*bmp, out);
}

} // namespace parvello
