// PNG through libpng. libpng reports errors by calling our handler, which jumps back to the
// setjmp in run(); the frames between (libpng's and run() itself) hold no object with a
// destructor, everything with one lives in the Decoder or Encoder owned by run()'s caller.
//
// Transparent pixels are shown over white, the colour of the page they would be printed on.
//
// Most files go through the one-shot decoder first, which is about twice as fast; what it
// leaves (interlaced or very large pictures, damaged or unusual files) libpng reads.

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/colour_index.h"
#include "imaging/codecs/picture_limits.h"
#include "imaging/codecs/pixels.h"
#include "imaging/codecs/png_one_shot.h"
#include "imaging/codecs/resolution.h"

#include <cstring>
#include <new>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

namespace parvello::codecs {

namespace {

// Turns PNG bytes into a Picture and a Picture into PNG bytes. Decoding from memory tries
// decodePngOneShot and falls back to decodeWithLibpng; decodePieces looks at the head of a file to
// choose between reading it whole and feeding libpng piece by piece. The libpng paths share one
// shape: the caller fills a Decoder or Encoder, creates the png and info structs, then calls
// run(), which returns false on failure. The reason waits in the struct's failure or refusal, and
// the caller turns it into an Error.
constexpr std::size_t MessageSize = 200;

// Filled before the jump and read after run() has returned false. The message is a fixed array, so
// recording an error needs no allocation, even when memory has run out.
struct Failure {
    bool truncated = false;
    char message[MessageSize] = {};
};

// strncpy adds no terminator when it fills its range. Copying at most 199 characters into the
// zeroed array leaves the last byte as the terminator. libpng requires that this handler does not
// return.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::strncpy(failure->message, message ? message : "", MessageSize - 1);
    png_longjmp(png, 1);
}

// An empty handler keeps warnings quiet; without one libpng prints them to stderr.
void onWarning(png_structp, png_const_charp) {}

// The length is tested first because png_sig_cmp reads eight bytes; it gives 0 for a match.
bool sniffPng(ByteView head) {
    return head.size() >= 8 && png_sig_cmp(head.data(), 0, 8) == 0;
}

// State for one decode. libpng holds pointers to this object and to its failure member, so it must
// stay at one address while png exists; copying is off because the destructor frees the structs.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure;
    ByteView data;
    // Bytes of `data` already handed out. It stays within data.size(), so the subtraction in
    // read() cannot wrap.
    std::size_t position = 0;
    // When set, the data comes from here a piece at a time instead.
    FilePieces* file = nullptr;
    // Set when the picture's size is turned down, which tells that case apart from an error raised
    // by libpng.
    std::optional<Error> refusal;
    Picture picture;
    // Pixels with alpha before they are laid over white: the whole picture for png_read_image, a
    // single row when streaming.
    std::vector<std::uint8_t> rgba;
    // Pointers into `rgba` or the picture's own memory; resizing either one afterwards would leave
    // them dangling.
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> line;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    // libpng expects exactly `length` bytes or no return at all, so a shortage ends in png_error,
    // which jumps back to run(). The flag is set before that, since nothing after the call runs.
    static void read(png_structp png, png_bytep out, png_size_t length) {
        auto* self = static_cast<Decoder*>(png_get_io_ptr(png));
        if (self->file) {
            if (!self->file->read(out, length)) {
                self->failure.truncated = true;
                png_error(png, "the file is truncated");
            }
            return;
        }
        // Compared with what is left, so that no sum can overflow: with 100 bytes and position 90,
        // a request for 12 exceeds the remaining 10 and counts as truncation.
        if (length > self->data.size() - self->position) {
            self->failure.truncated = true;
            png_error(png, "the file is truncated");
        }
        std::memcpy(out, self->data.data() + self->position, length);
        self->position += length;
    }

    bool acceptSize(png_uint_32 width, png_uint_32 height, const DecodeOptions& options) {
        if (Status size = checkPictureSize(width, height, options); !size) {
            refusal = size.error();
            return false;
        }
        return true;
    }

    // A one-bit picture whose two colours are black and white without transparency.
    MonoPalette monoKind(int depth, int colourType) {
        // Transparency needs the 24-bit route, where clear pixels become white.
        if (depth != 1 || png_get_valid(png, info, PNG_INFO_tRNS))
            return MonoPalette::No;
        if (colourType == PNG_COLOR_TYPE_GRAY)
            return MonoPalette::OneIsWhite;
        png_colorp colours = nullptr;
        int count = 0;
        // Both of the first two entries are read below, so a palette with a single colour is not
        // treated as black and white.
        if (colourType != PNG_COLOR_TYPE_PALETTE || !png_get_PLTE(png, info, &colours, &count) ||
            count < 2)
            return MonoPalette::No;
        const auto rgb = [](const png_color& c) { return Rgb{c.red, c.green, c.blue}; };
        return monoPalette(rgb(colours[0]), rgb(colours[1]));
    }

    // Takes the row count from the picture, so picture.reset() must come first. With a stride of
    // 12, row 2 starts at byte 24.
    void pointRows(std::uint8_t* first, std::size_t stride) {
        rows.resize(static_cast<std::size_t>(picture.height()));
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = first + y * stride;
    }

    static void compositeRow(const std::uint8_t* in, std::uint8_t* out, int width) {
        for (int x = 0; x < width; ++x, in += 4, out += 3)
            for (int i = 0; i < 3; ++i)
                out[i] = overWhite(in[i], in[3]);
    }

    void compositeOverWhite() {
        // The RGBA rows are packed without padding, as run() laid them out; the target goes
        // through picture.row().
        const std::size_t rgbaBytes = static_cast<std::size_t>(picture.width()) * 4;
        for (int y = 0; y < picture.height(); ++y)
            compositeRow(rgba.data() + static_cast<std::size_t>(y) * rgbaBytes, picture.row(y),
                         picture.width());
    }

    // One row at a time into `receiver`; only a picture without interlacing arrives in order.
    void streamRows(RowReceiver& receiver, int w, int h, std::size_t stride, std::size_t rowBytes,
                    bool alpha, MonoPalette mono) {
        line.resize(stride);
        if (alpha)
            rgba.resize(rowBytes);
        for (int y = 0; y < h; ++y) {
            png_read_row(png, alpha ? rgba.data() : line.data(), nullptr);
            if (alpha)
                compositeRow(rgba.data(), line.data(), w);
            // Mono1 rows are handed on with 1 meaning white, so the opposite palette order is
            // flipped: 0xF0 becomes 0x0F. Padding bits flip too.
            if (mono == MonoPalette::OneIsBlack)
                for (std::uint8_t& byte : line)
                    byte = static_cast<std::uint8_t>(~byte);
            // The same buffer serves each row, so its contents last only until the next one is
            // read. If libpng fails further down, the receiver has already had the rows above.
            receiver.row(line.data());
        }
    }

    void readResolution() {
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        // With an unknown unit, pHYs gives only the pixel's proportions, so no resolution is set
        // from it.
        if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER)
            setDpiFromPixelsPerMetre(picture, x, y);
    }

    // Needs png and info to exist. The order is fixed by libpng: header, transformations, update,
    // then rows. False means either a refused size or a jump from onError.
    bool run(const DecodeOptions& options) {
        // Returns 0 when first called and non-zero when onError jumps here. It has to precede the
        // libpng calls below, whose errors land in it.
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_set_read_fn(png, this, read);
        // A side over the limit fails inside png_read_info, before acceptSize is asked.
        png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
        png_read_info(png, info);
        png_uint_32 width = 0, height = 0;
        int depth = 0, colourType = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
        // Checked before any pixel buffer is sized from these numbers.
        if (!acceptSize(width, height, options))
            return false;

        const MonoPalette mono = monoKind(depth, colourType);
        bool alpha = false;
        // Black-and-white rows stay packed at one bit. The transformations bring everything else
        // to 8-bit RGB, or RGBA when `alpha` is set; a 4-bit grey of 15 becomes 255, 255, 255.
        if (mono == MonoPalette::No) {
            // Must agree with the tRNS step below, which adds an alpha channel to pictures whose
            // colour type has none.
            alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                png_set_palette_to_rgb(png);
            if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS))
                png_set_tRNS_to_alpha(png);
            // Rounds to the nearest 8-bit value instead of dropping the low byte: 0x00FF becomes
            // 1, not 0.
            if (depth == 16)
                png_set_scale_16(png);
            // Palette types carry the colour bit as well, so only grey and grey with alpha are
            // widened here.
            if (!(colourType & PNG_COLOR_MASK_COLOR))
                png_set_gray_to_rgb(png);
        }
        png_set_interlace_handling(png);
        // Applies the transformations chosen above, so it must follow them; from here on
        // png_get_rowbytes gives the size of the converted row.
        png_read_update_info(png, info);

        const int w = static_cast<int>(width), h = static_cast<int>(height);
        const PixelFormat format =
            mono != MonoPalette::No ? PixelFormat::Mono1 : PixelFormat::Rgb24;
        // A width of 10 takes (10 + 7) / 8 = 2 bytes in black and white and 30 bytes in 24-bit.
        const std::size_t stride = format == PixelFormat::Mono1
                                       ? (static_cast<std::size_t>(w) + 7) / 8
                                       : static_cast<std::size_t>(w) * 3;
        const std::size_t rowBytes = alpha ? static_cast<std::size_t>(w) * 4 : stride;
        // The buffers below are sized from rowBytes while libpng writes its own row size, so a
        // mismatch would run past their ends.
        if (png_get_rowbytes(png, info) != rowBytes)
            png_error(png, "unexpected row layout");
        readResolution();
        // The resolution is read before this because the shape given to the receiver includes it.
        // If start() declines, the whole picture is decoded below.
        if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && options.rows &&
            options.rows->start(PictureShape{w, h, format, picture.dpiX(), picture.dpiY()})) {
            streamRows(*options.rows, w, h, stride, rowBytes, alpha, mono);
            return true;
        }
        picture.reset(w, h, format);
        if (alpha) {
            rgba.resize(rowBytes * static_cast<std::size_t>(h));
            pointRows(rgba.data(), rowBytes);
        } else {
            // Without alpha libpng writes straight into the picture, which relies on its rows
            // lying rowBytes apart.
            pointRows(picture.row(0), rowBytes);
        }
        // Runs all the passes of an interlaced picture, which is why it needs pointers to every
        // row at once.
        png_read_image(png, rows.data());
        // The rest of the file (text, the end chunk) says nothing about the pixels.

        if (alpha)
            compositeOverWhite();
        if (mono == MonoPalette::OneIsBlack)
            for (std::uint8_t& byte : picture.bytes())
                byte = static_cast<std::uint8_t>(~byte);
        return true;
    }
};

// Reads from `file` when it is given and from `data` otherwise.
Result<Picture> decodeWithLibpng(ByteView data, FilePieces* file, const DecodeOptions& options) {
    Decoder decoder;
    decoder.data = data;
    decoder.file = file;
    // The address of `failure` becomes the pointer that onError gets from png_get_error_ptr.
    decoder.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder.failure, onError, onWarning);
    if (decoder.png)
        decoder.info = png_create_info_struct(decoder.png);
    if (!decoder.png || !decoder.info)
        return Error{"there is not enough memory to read the picture"};
    if (!decoder.run(options)) {
        // A refusal comes first, since libpng raised no error and left no message in that case.
        // Truncation is next, so that it is not reported as damage.
        if (decoder.refusal)
            return *decoder.refusal;
        if (decoder.failure.truncated)
            return Error{"the file is truncated"};
        return Error{std::string("the PNG file is damaged (") + decoder.failure.message + ")"};
    }
    // The explicit move is needed because a member of a local object is not moved from implicitly.
    return std::move(decoder.picture);
}

// An empty result is not an error, only a hand-over. The one-shot decoder gives up only before it
// calls start() on the receiver, so falling back does not start it twice.
Result<Picture> decodePng(ByteView data, const DecodeOptions& options) {
    if (std::optional<Picture> picture = decodePngOneShot(data, options))
        return std::move(*picture);
    return decodeWithLibpng(data, nullptr, options);
}

// A file small enough for the one-shot decoder is read whole, into a buffer the thread keeps.
Result<Picture> decodePieces(FilePieces& file, const DecodeOptions& options) {
    std::uint8_t head[64];
    const std::size_t headBytes = file.readAt(head, sizeof head, 0);
    // The signature and IHDR take 33 bytes, so 64 are enough to judge by. A shorter file does not
    // qualify and goes to libpng.
    if (!pngFitsOneShot(ByteView(head, headBytes), file.size()))
        return decodeWithLibpng({}, &file, options);
    thread_local Bytes whole;
    // pngFitsOneShot has already bounded the file size, which bounds this buffer.
    whole.resize(static_cast<std::size_t>(file.size()));
    // On a short read the buffer's tail is not file data, so libpng reads the file itself.
    if (file.readAt(whole.data(), whole.size(), 0) != whole.size())
        return decodeWithLibpng({}, &file, options);
    Result<Picture> picture = decodePng(whole, options);
    // Swapping with an empty buffer releases the memory; clear() would keep the capacity.
    if (whole.capacity() > KeptBufferBytes)
        Bytes().swap(whole);
    return picture;
}

enum class PngKind { Rgb, Palette, Mono };

// State for one encode, with the same address and ownership rules as Decoder.
struct Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure;
    Bytes out;
    // Scratch row for black-and-white pictures; encodePng sizes it before run().
    std::vector<std::uint8_t> row;
    // Holds a value exactly when the kind is Palette, and owns the index rows that rowFor() points
    // into.
    std::optional<IndexedPicture> indexed;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }

    static void write(png_structp png, png_bytep data, png_size_t length) {
        auto* self = static_cast<Encoder*>(png_get_io_ptr(png));
        bool stored = true;
        try {
            self->out.insert(self->out.end(), data, data + length);
        } catch (const std::bad_alloc&) {
            stored = false;
        }
        // An exception must not travel through libpng's C frames, so it is caught above. png_error
        // waits until the handler has ended, because jumping out of it would skip the exception's
        // cleanup.
        if (!stored)
            png_error(png, "not enough memory");
    }
    // Nothing to do for a memory buffer, but it must be supplied: given null, libpng may use its
    // default flush, which treats the io pointer as a FILE.
    static void flush(png_structp) {}

    png_bytep rowFor(const Picture& picture, PngKind kind, int y) {
        const std::size_t width = static_cast<std::size_t>(picture.width());
        switch (kind) {
        case PngKind::Palette:
            // One byte per pixel without padding: at width 10, row 3 starts at index 30.
            return indexed->indices.data() + static_cast<std::size_t>(y) * width;
        case PngKind::Mono:
            // Clear the padding bits so that equal pictures give equal files.
            std::memcpy(row.data(), picture.row(y), picture.stride());
            // At width 10, two bits of the last byte are used: 0xFF << 6 cut to a byte is 0xC0,
            // which keeps the top two. Multiples of 8 are skipped because the mask would be 0 and
            // wipe eight real pixels.
            if (width % 8)
                row[picture.stride() - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
            return row.data();
        case PngKind::Rgb:
            break;
        }
        return const_cast<png_bytep>(picture.row(y)); // libpng only reads it
    }

    bool run(const Picture& picture, PngKind kind, std::vector<png_color>& palette) {
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_set_write_fn(png, this, write, flush);
        const int type = kind == PngKind::Rgb       ? PNG_COLOR_TYPE_RGB
                         : kind == PngKind::Palette ? PNG_COLOR_TYPE_PALETTE
                                                    : PNG_COLOR_TYPE_GRAY;
        // One-bit grey has 1 as white, as Mono1 does, so no row needs flipping. Palettes use depth
        // 8 even for few colours, since the indices are whole bytes.
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
                     static_cast<png_uint_32>(picture.height()), kind == PngKind::Mono ? 1 : 8,
                     type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // Must follow png_set_IHDR, because libpng checks the palette against the colour type.
        if (kind == PngKind::Palette)
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_set_pHYs(png, info, pixelsPerMetre(picture.dpiX()), pixelsPerMetre(picture.dpiY()),
                     PNG_RESOLUTION_METER);
        // Writes the chunks that precede the pixels, so the palette and resolution have to be set
        // by now.
        png_write_info(png, info);
        for (int y = 0; y < picture.height(); ++y)
            png_write_row(png, rowFor(picture, kind, y));
        png_write_end(png, nullptr);
        return true;
    }
};

// Everything that may throw while being prepared (row, indices, palette) is built before run(),
// outside the reach of its setjmp. Black and white wins over the palette option.
Result<Bytes> encodePng(const Picture& picture, const EncodeOptions& options) {
    Encoder encoder;
    PngKind kind = PngKind::Rgb;
    std::vector<png_color> palette;
    if (picture.isMono()) {
        kind = PngKind::Mono;
        encoder.row.resize(picture.stride());
    } else if (options.pngPalette) {
        // A picture with more colours than a palette holds is written in full colour.
        encoder.indexed = indexColours(picture, 256);
        if (encoder.indexed) {
            kind = PngKind::Palette;
            // Order is kept, since the indices refer to positions in this list.
            for (const Rgb& c : encoder.indexed->palette)
                palette.push_back(png_color{c.r, c.g, c.b});
        }
    }
    encoder.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoder.failure, onError, onWarning);
    if (encoder.png)
        encoder.info = png_create_info_struct(encoder.png);
    if (!encoder.png || !encoder.info)
        return Error{"there is not enough memory to write the picture"};
    if (!encoder.run(picture, kind, palette))
        return Error{std::string("the PNG file cannot be written (") + encoder.failure.message +
                     ")"};
    return std::move(encoder.out);
}

} // namespace

const Codec pngCodec{ImageFormat::Png, "PNG", sniffPng, decodePng, encodePng};

// Skips the one-shot attempt and has libpng read the data from the start.
Result<Picture> decodePngWithLibpng(ByteView data, const DecodeOptions& options) {
    return decodeWithLibpng(data, nullptr, options);
}

Result<Picture> decodePngPieces(FilePieces& file, const DecodeOptions& options) {
    return decodePieces(file, options);
}

} // namespace parvello::codecs
