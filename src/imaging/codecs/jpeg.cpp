// JPEG through libjpeg(-turbo). The library reports fatal errors by calling a function that must
// not return; ours jumps back to the setjmp in run(), so the frames between them (libjpeg's and
// run() itself) hold no object with a destructor. Everything with one lives in the Decoder or
// Encoder owned by the caller of run().

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/exif.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/resolution.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <optional>
#include <string>
#include <vector>

namespace parvello::codecs {

namespace {

// Progressive files may hold any number of scans, each a full pass over the picture; real
// ones have about ten.
constexpr int MaxScans = 1000;

enum class Failure { None, Library, Truncated, Damaged, TooManyScans };

struct ErrorManager {
    jpeg_error_mgr base; // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    Failure failure;
    char message[JMSG_LENGTH_MAX];
    bool ranDry;       // the data ended where the library wanted more
    bool needWholeEnd; // set for files whose missing scans nothing else would reveal
};

ErrorManager& errorsOf(j_common_ptr info) {
    return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void fail(j_common_ptr info, Failure failure) {
    ErrorManager& errors = errorsOf(info);
    errors.failure = failure;
    if (failure == Failure::Library)
        (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    fail(info, Failure::Library);
}

// Warnings are mostly harmless, but where data is missing the library would go on and pad
// the picture with grey, and that is a damaged picture, not a picture. Running dry alone may
// only mean a missing end marker after the last row; the library says when it really lacked
// pixel data. A progressive file cut between scans would silently lose its later scans, so
// there running dry is fatal.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    ErrorManager& errors = errorsOf(info);
    if (info->err->msg_code == JWRN_JPEG_EOF) {
        errors.ranDry = true;
        if (errors.needWholeEnd)
            fail(info, Failure::Truncated);
    }
    if (info->err->msg_code == JWRN_HIT_MARKER)
        fail(info, errors.ranDry ? Failure::Truncated : Failure::Damaged);
    ++info->err->num_warnings;
}

void onOutput(j_common_ptr) {}

void onProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans)
        fail(info, Failure::TooManyScans);
}

void initErrors(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.base.output_message = onOutput;
    errors.failure = Failure::None;
    errors.message[0] = '\0';
    errors.ranDry = false;
    errors.needWholeEnd = false;
}

Error errorFor(const ErrorManager& errors) {
    if (errors.ranDry)
        return Error{"the file is truncated"};
    switch (errors.failure) {
    case Failure::Truncated:
        return Error{"the file is truncated"};
    case Failure::Damaged:
        return Error{"the JPEG data is damaged"};
    case Failure::TooManyScans:
        return Error{"the JPEG file has too many scans"};
    default:
        return Error{std::string("the JPEG file cannot be read: ") + errors.message};
    }
}

bool sniffJpeg(ByteView head) {
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

int scaleDenominator(int maxScaleDown) {
    for (int denominator : {8, 4, 2})
        if (maxScaleDown >= denominator)
            return denominator;
    return 1;
}

inline std::uint8_t multiply(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    bool created = false;
    std::optional<Error> refusal;
    Picture picture;
    std::vector<std::uint8_t> cmykRow;
    // Rows handed over one at a time instead of a picture.
    PlacedRowReceiver* placed = nullptr;
    bool declined = false;
    std::vector<std::uint8_t> line;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (created)
            jpeg_destroy_decompress(&info);
    }

    bool cmyk() const { return info.out_color_space == JCS_CMYK; }

    bool acceptSize(const DecodeOptions& options) {
        if (Status size = checkPictureSize(info.image_width, info.image_height, options); !size) {
            refusal = size.error();
            return false;
        }
        return true;
    }

    void allocate() {
        picture.reset(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
        if (cmyk())
            cmykRow.resize(static_cast<std::size_t>(info.output_width) * 4);
        setResolution();
    }

    void setResolution() {
        if (info.saw_JFIF_marker && info.density_unit == 1)
            setDpiFromFile(picture, info.X_density, info.Y_density);
        else if (info.saw_JFIF_marker && info.density_unit == 2)
            setDpiFromFile(picture, info.X_density * 2.54, info.Y_density * 2.54);
    }

    // Adobe's CMYK files store the inks inverted, 255 meaning none.
    void convertCmykRow(std::uint8_t* out) {
        const bool inverted = info.saw_Adobe_marker;
        const std::uint8_t* in = cmykRow.data();
        for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4, out += 3) {
            const unsigned k = inverted ? in[3] : 255 - in[3];
            for (int i = 0; i < 3; ++i)
                out[i] = multiply(inverted ? in[i] : 255 - in[i], k);
        }
    }

    bool run(ByteView data, const DecodeOptions& options) {
        if (setjmp(errors.jump))
            return false;
        info.err = &errors.base;
        jpeg_create_decompress(&info);
        created = true;
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&info, TRUE);
        if (!acceptSize(options))
            return false;
        errors.needWholeEnd = jpeg_has_multiple_scans(&info);
        info.out_color_space =
            info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK
                                                                                   : JCS_RGB;
        info.dct_method = options.jpegDct == JpegDct::FastInteger ? JDCT_IFAST : JDCT_ISLOW;
        info.scale_num = 1;
        const int maxScaleDown = placed ? placed->scaleDown(static_cast<int>(info.image_width),
                                                            static_cast<int>(info.image_height))
                                        : options.jpegMaxScaleDown;
        info.scale_denom = static_cast<unsigned>(scaleDenominator(maxScaleDown));
        progress.progress_monitor = onProgress;
        info.progress = &progress;
        // Rows handed out as stored would lie on their side for a photo held upright; such a
        // picture is read whole and turned.
        if (placed && orientation() != Orientation::TopLeft) {
            declined = true;
            return true;
        }
        jpeg_start_decompress(&info);
        if (placed)
            return handRows();
        allocate();
        while (info.output_scanline < info.output_height) {
            const int y = static_cast<int>(info.output_scanline);
            JSAMPROW row = cmyk() ? cmykRow.data() : picture.row(y);
            jpeg_read_scanlines(&info, &row, 1);
            if (cmyk())
                convertCmykRow(picture.row(y));
        }
        // The end marker adds nothing once every row is read; a file cut just before it is
        // whole, so the decoder stops here instead of finishing.
        return true;
    }

    // Called from run(): holds nothing with a destructor either.
    bool handRows() {
        const int width = static_cast<int>(info.output_width);
        const int height = static_cast<int>(info.output_height);
        setResolution();
        if (!placed->start(
                PictureShape{width, height, PixelFormat::Rgb24, picture.dpiX(), picture.dpiY()})) {
            declined = true;
            return true;
        }
        const PlacedRowReceiver::Region wanted = placed->wanted();
        const int left = std::clamp(wanted.x, 0, width);
        const int top = std::clamp(wanted.y, 0, height);
        const int right = std::clamp(wanted.x + wanted.width, left, width);
        const int bottom = std::clamp(wanted.y + wanted.height, top, height);
        if (right == left || bottom == top)
            return true;
        // The decoder widens the columns to whole blocks; only they are decoded.
        JDIMENSION x = static_cast<JDIMENSION>(left);
        JDIMENSION columns = static_cast<JDIMENSION>(right - left);
        if (columns < info.output_width)
            jpeg_crop_scanline(&info, &x, &columns);
        line.resize(static_cast<std::size_t>(columns) * 3);
        if (cmyk())
            cmykRow.resize(static_cast<std::size_t>(columns) * 4);
        if (top > 0)
            jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(top));
        while (static_cast<int>(info.output_scanline) < bottom) {
            const int y = static_cast<int>(info.output_scanline);
            JSAMPROW row = cmyk() ? cmykRow.data() : line.data();
            jpeg_read_scanlines(&info, &row, 1);
            if (cmyk())
                convertCmykRow(line.data());
            placed->row(y, static_cast<int>(x), static_cast<int>(columns), line.data());
        }
        return true;
    }

    // How the camera was held, from the first Exif segment.
    Orientation orientation() const {
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
            const ByteView content(marker->data, marker->data_length);
            if (marker->marker == JPEG_APP0 + 1 && isExifSegment(content))
                return exifOrientation(content);
        }
        return Orientation::TopLeft;
    }
};

Result<Picture> decodeJpeg(ByteView data, const DecodeOptions& options) {
    Decoder decoder;
    initErrors(decoder.errors);
    if (!decoder.run(data, options))
        return decoder.refusal ? *decoder.refusal : errorFor(decoder.errors);
    return applyOrientation(std::move(decoder.picture), decoder.orientation());
}

} // namespace

} // namespace parvello::codecs

namespace parvello {

Result<bool> decodeJpegInRows(ByteView data, const DecodeOptions& options,
                              PlacedRowReceiver& rows) {
    codecs::Decoder decoder;
    codecs::initErrors(decoder.errors);
    decoder.placed = &rows;
    if (!decoder.run(data, options))
        return decoder.refusal ? *decoder.refusal : codecs::errorFor(decoder.errors);
    return !decoder.declined;
}

} // namespace parvello

namespace parvello::codecs {

namespace {

struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> monoRow;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }

    void expandMonoRow(const Picture& picture, int y) {
        for (int x = 0; x < picture.width(); ++x)
            std::memset(monoRow.data() + x * 3, picture.bit(x, y) ? 255 : 0, 3);
    }

    bool run(const Picture& picture, int quality, ByteView exif) {
        if (setjmp(errors.jump))
            return false;
        info.err = &errors.base;
        jpeg_create_compress(&info);
        created = true;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(picture.width());
        info.image_height = static_cast<JDIMENSION>(picture.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info); // baseline JFIF, YCbCr
        jpeg_set_quality(&info, quality, TRUE);
        info.write_JFIF_header = TRUE;
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(std::clamp(picture.dpiX(), 1, 65535));
        info.Y_density = static_cast<UINT16>(std::clamp(picture.dpiY(), 1, 65535));
        jpeg_start_compress(&info, TRUE);
        if (!exif.empty())
            jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(),
                              static_cast<unsigned>(exif.size()));
        while (info.next_scanline < info.image_height) {
            const int y = static_cast<int>(info.next_scanline);
            JSAMPROW row;
            if (picture.isMono()) {
                expandMonoRow(picture, y);
                row = monoRow.data();
            } else {
                // libjpeg takes rows as writable but only reads them.
                row = const_cast<JSAMPROW>(picture.row(y));
            }
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        return true;
    }
};

Result<Bytes> encodeJpeg(const Picture& picture, const EncodeOptions& options) {
    if (picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION)
        return Error{"the picture is too large for a JPEG file"};
    Encoder encoder;
    initErrors(encoder.errors);
    if (picture.isMono())
        encoder.monoRow.resize(static_cast<std::size_t>(picture.width()) * 3);
    // A segment holds at most 65533 bytes; a larger block cannot be Exif.
    const ByteView exif = options.jpegExif.size() <= 65533 ? options.jpegExif : ByteView();
    if (!encoder.run(picture, std::clamp(options.jpegQuality, 1, 100), exif))
        return Error{std::string("the JPEG file cannot be written: ") + encoder.errors.message};
    return Bytes(encoder.buffer, encoder.buffer + encoder.size);
}

} // namespace

const Codec jpegCodec{ImageFormat::Jpeg, "JPEG", sniffJpeg, decodeJpeg, encodeJpeg};

} // namespace parvello::codecs
