#pragma once

// One shape for every picture format: a cheap sniff of the first bytes, a decoder that
// validates as it goes and returns a picture or an error, and an encoder where the
// format can be written.

#include "imaging/file_pieces.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace parvello {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Values are stable; never reorder.
enum class ImageFormat : std::uint8_t {
    Unknown = 0,
    Bmp,
    Jpeg,
    Png,
    Gif,
    Tiff,
    Ico,
    Cur,
    Tga,
    Pnm,
    Pcx,
};

enum class JpegDct : std::uint8_t { Accurate, FastInteger };

// What a decoder knows of a picture before its first row.
struct PictureShape {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb24;
    int dpiX = Picture::DefaultDpi;
    int dpiY = Picture::DefaultDpi;
};

// Takes a picture's rows as they are decoded, so that a caller that only wants a smaller copy
// never holds the whole picture.
class RowReceiver {
public:
    virtual ~RowReceiver() = default;
    // Told before any row; false declines the rows, and the decoder makes the whole picture.
    virtual bool start(const PictureShape& shape) = 0;
    // The rows top to bottom, each laid out as a row of a Picture of the shape's format.
    virtual void row(const std::uint8_t* pixels) = 0;
};

// Takes rows that may come in any order, each with its place in the picture, so that a decoder
// can hand them over as it finds them: a BMP file's bottom row first, a JPEG file's rows only
// where the caller looks.
class PlacedRowReceiver {
public:
    struct Region {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    virtual ~PlacedRowReceiver() = default;
    // The largest factor (1, 2, 4 or 8) by which a JPEG decoder may shrink a picture of this size
    // while it decodes.
    virtual int scaleDown(int /*width*/, int /*height*/) { return 1; }
    // Told the picture's shape (after any shrinking) before any row; false declines the rows.
    virtual bool start(const PictureShape& shape) = 0;
    // The part of the picture wanted; a decoder may leave out rows and columns outside it.
    virtual Region wanted() const = 0;
    // `count` pixels of row y from column x, in the shape's format (a Mono1 row is always whole).
    virtual void row(int y, int x, int count, const std::uint8_t* pixels) = 0;
};

struct DecodeOptions {
    JpegDct jpegDct = JpegDct::Accurate;
    // JPEG only: let the decoder's DCT scaling shrink by up to this factor (1, 2, 4 or 8)
    // when the caller will shrink the picture anyway.
    int jpegMaxScaleDown = 1;
    // Decoders refuse pictures with more pixels than this (never more than MaxPicturePixels);
    // a caller that reads untrusted data in bulk, such as a fuzzer, may lower it.
    std::uint64_t maxPixels = MaxPicturePixels;
    // When set, PNG (not interlaced), BMP (not run-length coded) and TIFF (stored top row
    // first) files hand their rows to this receiver if it accepts them, and the decode then
    // gives an empty picture. Other files, and rows it declines, come out as a whole picture.
    RowReceiver* rows = nullptr;
};

// Which Netpbm file is written.
enum class PnmKind : std::uint8_t {
    ByPicture, // P4 for a black-and-white picture, P6 for colour
    Bitmap,    // P4: black where the luminance is below 128
    Greymap,   // P5: the luminance
    Pixmap,    // P6
};

struct EncodeOptions {
    int jpegQuality = 50; // 1..100
    PnmKind pnm = PnmKind::ByPicture;
    // PNG: write an 8-bit palette picture when the picture has at most 256 colours.
    bool pngPalette = false;
    // JPEG: the content of an Exif segment to write (see codecs/exif.h); it must outlive the
    // encoding.
    ByteView jpegExif = {};
};

struct Codec {
    ImageFormat format;
    std::string_view name;
    bool (*sniff)(ByteView head);
    Result<Picture> (*decode)(ByteView data, const DecodeOptions& options);
    // Null when the format cannot be written.
    Result<Bytes> (*encode)(const Picture& picture, const EncodeOptions& options);
};

// The codec for a format, or null.
const Codec* codecFor(ImageFormat format);
// The format of the data from its first bytes.
ImageFormat sniffFormat(ByteView head);
// The format that a file name's extension names (case-insensitive), or Unknown.
ImageFormat formatFromExtension(const std::filesystem::path& path);
bool canWrite(ImageFormat format);
// The Netpbm file a name promises: .pbm black and white, .pgm grey, .ppm colour; other names
// follow the picture.
PnmKind pnmKindFromExtension(const std::filesystem::path& path);

// Decodes data whose format is found from its content; `hint` serves formats without a
// signature (TGA) when the content says nothing.
Result<Picture> decodePicture(ByteView data, const DecodeOptions& options = {},
                              ImageFormat hint = ImageFormat::Unknown);
Result<Bytes> encodePicture(const Picture& picture, ImageFormat format,
                            const EncodeOptions& options = {});

// File helpers. Errors name the file and say why.
Result<Bytes> readFileBytes(const std::filesystem::path& path);
// The whole file at once through AtomicFileWriter: a failed write keeps the old file, and a
// replaced file keeps its mode, owner and links.
Status writeFileAtomically(const std::filesystem::path& path, ByteView data);

Result<Picture> readPictureFile(const std::filesystem::path& path,
                                const DecodeOptions& options = {});
// The same, but a PNG, TIFF or BMP file is read a piece at a time as it is decoded, so that with
// `options.rows` a huge picture is never in memory whole, not even compressed.
Result<Picture> readPictureFileInPieces(const std::filesystem::path& path,
                                        const DecodeOptions& options = {});
// A BMP file read front to back through `read`, which fills the next bytes of the file and says
// false when it ends first: its rows go to `rows` in the order they are stored, and only one is
// held at a time. false, with nothing read past the headers and nothing given to `rows`, for the
// files that must be decoded whole (run-length coded, with an alpha channel, with pixels that
// do not follow the colour table).
Result<bool> decodeBmpInStoredOrder(const std::function<bool(std::uint8_t*, std::size_t)>& read,
                                    const DecodeOptions& options, PlacedRowReceiver& rows);
// A JPEG file decoded row by row into `rows`, shrunk by the DCT as the receiver allows, only the
// rows and columns it wants; false when it declined the rows.
Result<bool> decodeJpegInRows(ByteView data, const DecodeOptions& options, PlacedRowReceiver& rows);
// Whether the file is one readPictureFileInPieces reads a piece at a time, by its content.
bool readableInPieces(const std::filesystem::path& path);
// The format comes from the extension, and for Netpbm files also the kind (unless `options`
// names one).
Status writePictureFile(const std::filesystem::path& path, const Picture& picture,
                        const EncodeOptions& options = {});

} // namespace parvello
