// TIFF through libtiff, over memory. The first picture of the file is read through libtiff's
// RGBA interface, which covers the usual photometric forms and compressions; a one-bit grey
// picture stays black and white. We write RGB or one-bit grey, LZW-compressed. libtiff's
// messages go to handlers of each open file, never to stderr.

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/orientation.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/resolution.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <tiffio.h>
#include <vector>

namespace parvello::codecs {

namespace {

// libtiff refuses single allocations above this, such as a strip whose stated size is absurd.
constexpr tmsize_t MaxSingleAllocation = tmsize_t{1} << 30;

// A file in memory: read from `input`, or written into `output`.
struct MemoryFile {
    ByteView input;
    Bytes* output = nullptr;
    // When set, the input comes from here a piece at a time instead.
    FilePieces* pieces = nullptr;
    std::uint64_t position = 0;
    bool ranDry = false;
    char error[256] = {};

    std::uint64_t size() const {
        return output ? output->size() : pieces ? pieces->size() : input.size();
    }
};

MemoryFile& fileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t length) {
    MemoryFile& file = fileOf(handle);
    const std::uint64_t available = file.position < file.size() ? file.size() - file.position : 0;
    const std::uint64_t count =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(length), available);
    std::uint64_t got = count;
    if (file.pieces) {
        got = count > 0 ? file.pieces->readAt(buffer, count, file.position) : 0;
    } else if (count > 0) {
        const std::uint8_t* data = file.output ? file.output->data() : file.input.data();
        std::memcpy(buffer, data + file.position, count);
    }
    file.position += got;
    if (got < static_cast<std::uint64_t>(length))
        file.ranDry = true;
    return static_cast<tmsize_t>(got);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t length) {
    MemoryFile& file = fileOf(handle);
    if (!file.output || length < 0)
        return -1;
    const std::uint64_t end = file.position + static_cast<std::uint64_t>(length);
    try {
        if (end > file.output->size())
            file.output->resize(end);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file.output->data() + file.position, buffer, static_cast<std::size_t>(length));
    file.position = end;
    return length;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = fileOf(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file.position;
    else if (whence == SEEK_END)
        base = file.size();
    file.position = base + offset;
    return file.position;
}

int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return fileOf(handle).size();
}
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    if (file.error[0] == '\0')
        std::vsnprintf(file.error, sizeof file.error, format, args);
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

class TiffFile {
public:
    TiffFile(MemoryFile& file, const char* mode) {
        m_options = TIFFOpenOptionsAlloc();
        if (!m_options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(m_options, onError, &file);
        TIFFOpenOptionsSetWarningHandlerExtR(m_options, onWarning, &file);
        TIFFOpenOptionsSetMaxSingleMemAlloc(m_options, MaxSingleAllocation);
        m_tiff = TIFFClientOpenExt("memory", mode, &file, readProc, writeProc, seekProc, closeProc,
                                   sizeProc, mapProc, unmapProc, m_options);
    }
    ~TiffFile() {
        if (m_tiff)
            TIFFClose(m_tiff);
        if (m_options)
            TIFFOpenOptionsFree(m_options);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* get() const { return m_tiff; }
    // Closing writes the last directory; false when that fails.
    bool close() {
        const bool written = TIFFWriteDirectory(m_tiff) != 0;
        TIFFClose(m_tiff);
        m_tiff = nullptr;
        return written;
    }

private:
    TIFFOpenOptions* m_options = nullptr;
    TIFF* m_tiff = nullptr;
};

Error readFailure(const MemoryFile& file) {
    if (file.ranDry)
        return Error{"the file is truncated"};
    return Error{std::string("the TIFF file is damaged") +
                 (file.error[0] ? std::string(" (") + file.error + ")" : "")};
}

bool sniffTiff(ByteView head) {
    if (head.size() < 4)
        return false;
    const bool little =
        head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
    const bool big =
        head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return little || big;
}

void readResolution(TIFF* tiff, Picture& picture) {
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) ||
        !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y))
        return;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_INCH)
        setDpiFromFile(picture, x, y);
    else if (unit == RESUNIT_CENTIMETER)
        setDpiFromFile(picture, x * 2.54, y * 2.54);
}

// One row of libtiff's raster as a picture row: bits for a black-and-white picture, else the
// colours over white. The raster holds colours multiplied by alpha; adding the missing part of
// the white shows them over white.
void rasterRow(const std::uint32_t* in, std::uint8_t* out, int width, bool mono) {
    if (mono) {
        std::fill(out, out + (width + 7) / 8, std::uint8_t{0});
        for (int x = 0; x < width; ++x)
            if (TIFFGetR(in[x]) >= 128)
                out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
        return;
    }
    for (int x = 0; x < width; ++x, ++in, out += 3) {
        const unsigned clear = 255 - TIFFGetA(*in);
        out[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(*in) + clear));
        out[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(*in) + clear));
        out[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(*in) + clear));
    }
}

// The rows a strip or tile at a time, in the order they are stored; the caller has checked that
// the top row comes first.
Status streamTiff(TIFF* tiff, MemoryFile& file, std::uint32_t width, std::uint32_t height,
                  bool mono, RowReceiver& receiver) {
    char why[1024] = {};
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tiff, 1, why)) {
        // Worded as when the whole picture is read, where libtiff reports it as an error.
        if (file.error[0] == '\0')
            std::snprintf(file.error, sizeof file.error, "%s", why);
        return readFailure(file);
    }
    image.req_orientation = ORIENTATION_TOPLEFT;
    std::uint32_t chunk = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &chunk);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &chunk);
    chunk = std::clamp<std::uint32_t>(chunk, 1, height);

    Status status;
    try {
        std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * chunk);
        std::vector<std::uint8_t> line(mono ? (static_cast<std::size_t>(width) + 7) / 8
                                            : static_cast<std::size_t>(width) * 3);
        for (std::uint32_t top = 0; top < height && status; top += chunk) {
            const std::uint32_t rows = std::min(chunk, height - top);
            image.row_offset = static_cast<int>(top);
            image.col_offset = 0;
            if (!TIFFRGBAImageGet(&image, raster.data(), width, rows) || file.ranDry) {
                status = readFailure(file);
                break;
            }
            for (std::uint32_t y = 0; y < rows; ++y) {
                rasterRow(raster.data() + static_cast<std::size_t>(y) * width, line.data(),
                          static_cast<int>(width), mono);
                receiver.row(line.data());
            }
        }
    } catch (...) {
        TIFFRGBAImageEnd(&image);
        throw;
    }
    TIFFRGBAImageEnd(&image);
    return status;
}

Result<Picture> decode(ByteView data, FilePieces* pieces, const DecodeOptions& options) {
    MemoryFile file;
    file.input = data;
    file.pieces = pieces;
    TiffFile tiff(file, "rm");
    if (!tiff.get())
        return readFailure(file);
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return Error{"the TIFF file is damaged (no picture size)"};
    if (Status size = checkPictureSize(width, height, options); !size)
        return size.error();
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), why))
        return Error{std::string("this kind of TIFF picture is not supported (") + why + ")"};

    std::uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const bool mono =
        samples == 1 && bits == 1 &&
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);

    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (options.rows && orientation == ORIENTATION_TOPLEFT) {
        Picture resolution;
        readResolution(tiff.get(), resolution);
        if (options.rows->start(PictureShape{static_cast<int>(width), static_cast<int>(height),
                                             mono ? PixelFormat::Mono1 : PixelFormat::Rgb24,
                                             resolution.dpiX(), resolution.dpiY()})) {
            if (Status streamed = streamTiff(tiff.get(), file, width, height, mono, *options.rows);
                !streamed)
                return streamed.error();
            return Picture();
        }
    }

    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Asked for the file's own orientation, libtiff gives the rows as stored; it could only
    // mirror them, not turn them, so turning them upright is left to applyOrientation. libtiff
    // passes over some fields that it cannot read, so any read past the end of the data
    // counts, even when libtiff goes on.
    const Orientation upright = orientationFromTag(orientation);
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(),
                                   static_cast<int>(upright), 1) ||
        file.ranDry)
        return readFailure(file);

    Picture picture(static_cast<int>(width), static_cast<int>(height),
                    mono ? PixelFormat::Mono1 : PixelFormat::Rgb24);
    for (int y = 0; y < picture.height(); ++y)
        rasterRow(raster.data() + static_cast<std::size_t>(y) * width, picture.row(y),
                  picture.width(), mono);
    readResolution(tiff.get(), picture);
    return applyOrientation(std::move(picture), upright);
}

Result<Picture> decodeTiff(ByteView data, const DecodeOptions& options) {
    return decode(data, nullptr, options);
}

Result<Bytes> encodeTiff(const Picture& picture, const EncodeOptions&) {
    Bytes out;
    MemoryFile file;
    file.output = &out;
    TiffFile tiff(file, "w");
    TIFF* t = tiff.get();
    if (!t)
        return Error{"the TIFF file cannot be written"};
    const bool mono = picture.isMono();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(picture.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(picture.height()));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, mono ? 1 : 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (!mono)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(picture.dpiX()));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(picture.dpiY()));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);

    // The predictor works in place, so each row goes through a copy.
    std::vector<std::uint8_t> row(picture.stride());
    const int spareBits = mono ? static_cast<int>(row.size() * 8) - picture.width() : 0;
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(row.data(), picture.row(y), row.size());
        if (spareBits > 0) // equal pictures give equal files
            row.back() &= static_cast<std::uint8_t>(0xFF << spareBits);
        if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return Error{std::string("the TIFF file cannot be written (") + file.error + ")"};
    }
    if (!tiff.close())
        return Error{std::string("the TIFF file cannot be written (") + file.error + ")"};
    return out;
}

} // namespace

const Codec tiffCodec{ImageFormat::Tiff, "TIFF", sniffTiff, decodeTiff, encodeTiff};

Result<Picture> decodeTiffPieces(FilePieces& file, const DecodeOptions& options) {
    return decode({}, &file, options);
}

} // namespace parvello::codecs
