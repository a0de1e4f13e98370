// Huge pictures are shrunk row by row as they are decoded. These tests hold that path to the
// whole-picture path over the row layouts of each format: the same rows, the same slides, the
// same errors.

#include "imaging/codec.h"
#include "presentation/add_slide.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

#include <csetjmp>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <png.h>
#include <random>
#include <string>
#include <vector>

namespace parvello {
namespace {

// Neither size is a multiple of 4 or 8, so rows end in padding: a 24-bit BMP row has 471 bytes of
// pixels in 472, and a one-bit row uses 5 bits of its last byte. Both sizes exceed the 64 x 48
// limit of smallSlides, so each fixture has to be shrunk.
constexpr int Width = 157;
constexpr int Height = 113;

// Random samples with a gradient under them, so that both the noise and the shape must survive.
std::vector<std::uint8_t> samples(std::size_t count, unsigned seed) {
    // The generator's sequence is fixed by the standard, so a given seed yields the same bytes on
    // every run and platform.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> out(count);
    // The noise is at most 63 and the gradient at most 190, so a sample reaches 253 at most and
    // never wraps round.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((random() & 0x3F) + (i * 191 / count));
    return out;
}

// The colour type and bit depth go to libpng as they are; interlaced selects Adam7.
struct PngLayout {
    int colourType;
    int depth;
    bool interlaced;
};

// Encodes the generated samples with libpng directly, which gives control over colour type, depth
// and interlacing. Returns no bytes if libpng fails, which the row test checks before decoding.
Bytes writePng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Palette and grey pictures both fall through to one channel.
    const int channels = layout.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                          : 1;
    // Rounds up to whole bytes: 157 RGB pixels take 471 bytes at 8 bits per channel and 942 at 16.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(Width) * channels * layout.depth + 7) / 8;
    const std::vector<std::uint8_t> pixels = samples(rowBytes * Height, 5);
    std::vector<png_color> palette(200);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                               static_cast<png_byte>(i * 7)};
    std::vector<png_bytep> rows(Height);
    std::vector<std::uint8_t> indices;
    // The palette has 200 entries but samples go up to 253, so they are folded into range: 253
    // becomes index 53.
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        indices = pixels;
        for (std::uint8_t& index : indices)
            index = static_cast<std::uint8_t>(index % palette.size());
    }
    // The rows point into the sample or index buffer, so that buffer must stay alive and unchanged
    // until png_write_image is done.
    for (int y = 0; y < Height; ++y)
        rows[y] = const_cast<png_bytep>((indices.empty() ? pixels.data() : indices.data()) +
                                        static_cast<std::size_t>(y) * rowBytes);
    // libpng reports an error by jumping back to this point. The vectors are declared above it, so
    // they are still alive when the jump lands and the return destroys them as usual.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Replaces libpng's file output: each block it writes is appended to out, which reaches the
    // callback as the io pointer. There is nothing to flush.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    // The header has to be set first, and the palette and resolution before png_write_info, which
    // writes them out ahead of the pixels.
    png_set_IHDR(png, info, Width, Height, layout.depth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_pHYs(png, info, 11811, 5906, PNG_RESOLUTION_METER); // 300 x 150 dpi
    png_write_info(png, info);
    // Makes all the Adam7 passes itself when interlacing is set, so the same row table serves both
    // cases.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Appends the lowest byte first: 40 in 4 bytes becomes 28 00 00 00 in hex. At most 4 bytes may be
// asked for, since a shift by 32 or more is undefined for this type.
void putLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An uncompressed 24- or 8-bit BMP, stored bottom row first unless `topDown`.
Bytes writeBmp(int bits, bool topDown) {
    // BMP rows are padded to a multiple of 4 bytes: 157 pixels take 472 bytes at 24 bits and 160
    // at 8 bits.
    const std::size_t rowBytes = (static_cast<std::size_t>(Width) * bits + 31) / 32 * 4;
    const std::uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header and the palette: at byte
    // 54 for 24 bits and at 1078 for 8 bits.
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    Bytes out{'B', 'M'};
    putLe(out, offset + static_cast<std::uint32_t>(rowBytes * Height), 4);
    putLe(out, 0, 4);
    putLe(out, offset, 4);
    putLe(out, 40, 4);
    putLe(out, Width, 4);
    // A negative height marks the rows as stored top first. The cast keeps its two's complement
    // bits, which is how the field is stored.
    putLe(out, static_cast<std::uint32_t>(topDown ? -Height : Height), 4);
    putLe(out, 1, 2);
    putLe(out, static_cast<std::uint32_t>(bits), 2);
    // No compression, an image size left at 0 as uncompressed files may, about 96 dpi in both
    // directions, and default colour counts.
    for (std::uint32_t field : {0u, 0u, 3780u, 3780u, 0u, 0u})
        putLe(out, field, 4);
    // Entries are stored as blue, green, red and a spare byte, so blue is the lowest byte here:
    // entry 10 has blue 110, green 245 and red 30.
    for (std::uint32_t i = 0; i < paletteBytes / 4; ++i)
        putLe(out, (i * 3) << 16 | (255 - i) << 8 | ((i * 11) & 0xFF), 4);
    // The padding bytes are filled with samples too, so a decoder that took them for pixels would
    // give a different picture. The rows are written alike for both directions; only the sign of
    // the height changes how they are read.
    const std::vector<std::uint8_t> pixels = samples(rowBytes * Height, 9);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Picture monoPicture() {
    Picture picture(Width, Height, PixelFormat::Mono1);
    // Squaring x makes the pattern irregular along a row: row 0 starts set, set, clear, set.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setBit(x, y, (x * x + 3 * y) % 7 < 3);
    return picture;
}

// One file layout to test. The file name matters for its extension, and make builds the bytes
// afresh for each test.
struct Fixture {
    const char* name;
    const char* file;
    std::function<Bytes()> make;
    bool streamed; // whether the decoder gives its rows one by one
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.name;
}

const Fixture Fixtures[] = {
    {"PngRgb", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_RGB, 8, false});
     },
     true},
    {"PngRgba", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, false});
     },
     true},
    {"PngPalette", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_PALETTE, 8, false});
     },
     true},
    {"PngGrey", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_GRAY, 8, false});
     },
     true},
    {"PngGreyAlpha", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_GRAY_ALPHA, 8, false});
     },
     true},
    {"Png16Bit", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_RGB, 16, false});
     },
     true},
    {"PngOneBit", "a.png", [] { return *encodePicture(monoPicture(), ImageFormat::Png); }, true},
    // Interlaced rows are only whole after the last pass: such a file keeps the old path.
    {"PngInterlaced", "a.png",
     [] {
         return writePng({PNG_COLOR_TYPE_RGB, 8, true});
     },
     false},
    {"Bmp24BottomUp", "a.bmp", [] { return writeBmp(24, false); }, true},
    {"Bmp24TopDown", "a.bmp", [] { return writeBmp(24, true); }, true},
    {"Bmp8BottomUp", "a.bmp", [] { return writeBmp(8, false); }, true},
    {"Bmp8TopDown", "a.bmp", [] { return writeBmp(8, true); }, true},
    {"BmpOneBit", "a.bmp", [] { return *encodePicture(monoPicture(), ImageFormat::Bmp); }, true},
    {"TiffStrips", "a.tif",
     [] { return *encodePicture(test::photoLike(Width, Height), ImageFormat::Tiff); }, true},
    {"TiffOneBit", "a.tif", [] { return *encodePicture(monoPicture(), ImageFormat::Tiff); }, true},
};

// Collects the rows it is given into a picture.
class Collector : public RowReceiver {
public:
    // Sizes the picture before the first row arrives; row() relies on that for its bounds and
    // stride.
    bool start(const PictureShape& shape) override {
        picture.reset(shape.width, shape.height, shape.format);
        picture.setDpi(shape.dpiX, shape.dpiY);
        started = true;
        return true;
    }
    void row(const std::uint8_t* pixels) override {
        // A surplus row fails the test and returns before anything is written past the picture's
        // end.
        ASSERT_LT(rows, picture.height());
        // Copies a full stride, so a decoder's row must have the layout of a Picture row, padding
        // included, and rows must come top to bottom.
        std::copy_n(pixels, picture.stride(), picture.row(rows++));
    }

    Picture picture;
    bool started = false;
    int rows = 0;
};

// Limits slides to 64 x 48, so that every fixture is shrunk; callers vary only the thumbnail size.
AddSlideSettings smallSlides(int thumbnailWidth, int thumbnailHeight) {
    AddSlideSettings settings;
    settings.maxWidth = 64;
    settings.maxHeight = 48;
    settings.thumbnailWidth = thumbnailWidth;
    settings.thumbnailHeight = thumbnailHeight;
    return settings;
}

class StreamedFormats : public testing::TestWithParam<Fixture> {
protected:
    test::TempDir dir;
};

TEST_P(StreamedFormats, RowsAreThoseOfTheWholePicture) {
    const Bytes bytes = GetParam().make();
    ASSERT_FALSE(bytes.empty());
    const auto whole = decodePicture(bytes);
    ASSERT_TRUE(whole.ok()) << whole.error().message;

    Collector collector;
    DecodeOptions options;
    options.rows = &collector;
    const auto streamed = decodePicture(bytes, options);
    ASSERT_TRUE(streamed.ok()) << streamed.error().message;
    EXPECT_EQ(collector.started, GetParam().streamed);
    // A decoder that cannot stream must leave the receiver alone and return the picture as usual.
    if (!GetParam().streamed) {
        EXPECT_TRUE(*streamed == *whole);
        return;
    }
    // The pixels went to the receiver, so the returned picture is null.
    EXPECT_TRUE(streamed->isNull());
    EXPECT_EQ(collector.rows, whole->height());
    EXPECT_TRUE(collector.picture == *whole);
    EXPECT_EQ(collector.picture.dpiX(), whole->dpiX());
    EXPECT_EQ(collector.picture.dpiY(), whole->dpiY());
}

TEST_P(StreamedFormats, SlidesAreThoseOfTheWholePicturePath) {
    const Bytes bytes = GetParam().make();
    const auto file = dir / GetParam().file;
    test::writeBytes(file, bytes);
    // A thumbnail scaled from the picture, and one that frames the slide unscaled.
    for (const AddSlideSettings& settings : {smallSlides(24, 18), smallSlides(100, 80)}) {
        Presentation streamed;
        const AddFilesReport report = AddSlidesFromFiles(streamed, {file}, settings);
        // The message is evaluated only if the assertion fails, so skipped may be empty on
        // success.
        ASSERT_EQ(report.added, 1) << report.skipped.at(0).reason;
        Presentation whole;
        // The reference: decode everything first, then add the finished picture with the same
        // settings.
        ASSERT_TRUE(AddSlideFromView(whole, *decodePicture(bytes), settings).ok());

        EXPECT_EQ(streamed.slide(0).width, whole.slide(0).width);
        EXPECT_EQ(streamed.slide(0).height, whole.slide(0).height);
        // Width is the tighter limit: 157 / 64 is about 2.45 and 113 / 48 about 2.35.
        EXPECT_EQ(streamed.slide(0).width, 64);
        const auto streamedPicture = streamed.picture(0);
        const auto wholePicture = whole.picture(0);
        ASSERT_TRUE(streamedPicture.ok() && wholePicture.ok());
        EXPECT_TRUE(**streamedPicture == **wholePicture);
        EXPECT_TRUE(streamed.thumbnail(0) == whole.thumbnail(0));
        // With the larger setting the thumbnail is 100 wide although the slide has only 64 pixels.
        EXPECT_EQ(streamed.thumbnail(0).width(), settings.thumbnailWidth == 24 ? 24 : 100);
    }
}

TEST_P(StreamedFormats, ATruncatedFileGivesTheWholePicturePathsError) {
    Bytes bytes = GetParam().make();
    // Keeps three fifths of the file, so decoding can start and then run out of data. An 8-bit BMP
    // is cut from 19158 to 11494 bytes, which leaves its headers, palette and 65 whole rows.
    bytes.resize(bytes.size() * 3 / 5);
    const auto whole = decodePicture(bytes);
    ASSERT_FALSE(whole.ok());
    const auto file = dir / GetParam().file;
    test::writeBytes(file, bytes);
    Presentation presentation;
    const AddFilesReport report = AddSlidesFromFiles(presentation, {file}, smallSlides(24, 18));
    EXPECT_EQ(report.added, 0);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].reason,
              "Cannot read " + file.string() + ": " + whole.error().message);
    // Rows taken in before the error must not leave a slide behind.
    EXPECT_EQ(presentation.count(), 0);
}

// The fixture names become part of the test names, so they must be unique and contain no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, StreamedFormats, testing::ValuesIn(Fixtures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvello
