// BMP forms that no fixture covers, and the exact layout of the files we write.

#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvello::test {
namespace {

using codecs::bmpCodec;

// Lowest byte first. The top byte is cast before its shift because a promoted int would be shifted
// into its sign bit from 0x80 up. Nothing checks the bounds, so at + 3 must lie inside the data;
// the tests assert the file size first.
std::uint32_t le32At(const Bytes& data, std::size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// Low byte first, and bits above the sixteenth are dropped: 0x1234 goes out as 34 12.
void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file with a 40-byte header around the given stored pixels.
struct BmpFile {
    // The defaults describe a single 24-bit pixel, so a test sets only the fields it is about.
    std::int32_t width = 1;
    // A positive height means that the first stored row is the bottom one.
    std::int32_t height = 1;
    int bitsPerPixel = 24;
    // 0 is plain pixels, 1 is RLE8, 3 is channel masks, 4 is an embedded JPEG.
    std::uint32_t compression = 0;
    // Written low byte first, an entry becomes blue, green, red, zero, which is the order of a BMP
    // colour table.
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    std::vector<std::uint32_t> masks;   // written after the header
    Bytes pixels;

    // Nothing is checked, so that contradictory headers can be built too. The pixels go in as they
    // are: the caller orders the rows and pads each one to a multiple of four bytes.
    Bytes bytes() const {
        Bytes out = {'B', 'M'};
        // The pixels start after the 14-byte file header, the 40-byte header and four bytes for
        // each mask and palette entry. Three masks and no palette give 66.
        const std::uint32_t offset =
            14 + 40 + 4 * static_cast<std::uint32_t>(masks.size() + palette.size());
        put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
        put32(out, 0);
        put32(out, offset);
        put32(out, 40);
        // The casts keep the bit pattern, so a negative size would reach the file in two's
        // complement.
        put32(out, static_cast<std::uint32_t>(width));
        put32(out, static_cast<std::uint32_t>(height));
        put16(out, 1);
        put16(out, bitsPerPixel);
        put32(out, compression);
        put32(out, static_cast<std::uint32_t>(pixels.size()));
        put32(out, 0);
        put32(out, 0);
        // The stated count lets the table be shorter than the depth allows, which the test of an
        // index beyond the table needs.
        put32(out, static_cast<std::uint32_t>(palette.size()));
        put32(out, 0);
        // The masks must come straight after the header and before any colour table.
        for (std::uint32_t mask : masks)
            put32(out, mask);
        for (std::uint32_t colour : palette)
            put32(out, colour);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

Result<Picture> decode(const BmpFile& file) {
    return bmpCodec.decode(file.bytes(), {});
}

::testing::AssertionResult failsWith(const Result<Picture>& result, const std::string& words) {
    // The unexpected picture is described in the failure, since there is no error message to show.
    if (result)
        return ::testing::AssertionFailure() << "decoded to " << describe(*result);
    // A fragment is enough, so the rest of the message can be reworded without breaking the tests.
    if (result.error().message.find(words) == std::string::npos)
        return ::testing::AssertionFailure() << "message: " << result.error().message;
    return ::testing::AssertionSuccess();
}

TEST(BmpTest, WritesBottomUp24BitWithPaddedRows) {
    Picture picture(3, 2);
    // One marked pixel in each row, at opposite ends and with three different channel values,
    // shows up a flipped picture, a mirrored row or swapped channels.
    picture.setPixel(0, 0, {1, 2, 3});
    picture.setPixel(2, 1, {4, 5, 6});
    picture.setDpi(96, 72);
    auto file = bmpCodec.encode(picture, {});
    ASSERT_TRUE(file);
    const Bytes& data = *file;
    // Three pixels take 9 bytes, padded to 12 for each of the two rows.
    ASSERT_EQ(data.size(), 54u + 2 * 12);
    EXPECT_EQ(data[0], 'B');
    EXPECT_EQ(data[1], 'M');
    EXPECT_EQ(le32At(data, 2), data.size());
    EXPECT_EQ(le32At(data, 10), 54u);
    EXPECT_EQ(le32At(data, 14), 40u);
    EXPECT_EQ(le32At(data, 18), 3u);
    EXPECT_EQ(le32At(data, 22), 2u);
    EXPECT_EQ(data[28], 24);
    EXPECT_EQ(le32At(data, 30), 0u);
    // BMP stores pixels per metre: 96 / 0.0254 is 3779.5 and 72 / 0.0254 is 2834.6, both rounded
    // to the nearest whole number.
    EXPECT_EQ(le32At(data, 38), 3780u); // 96 dpi
    EXPECT_EQ(le32At(data, 42), 2835u); // 72 dpi
    // The bottom row comes first, blue first in each pixel.
    const Bytes bottom(data.begin() + 54, data.begin() + 66);
    // Pixel (2, 1) begins at byte 6 of its row; the last three bytes are padding.
    EXPECT_EQ(bottom, (Bytes{0, 0, 0, 0, 0, 0, 6, 5, 4, 0, 0, 0}));
    const Bytes top(data.begin() + 66, data.end());
    EXPECT_EQ(top, (Bytes{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BmpTest, WritesBlackAndWhiteAsOneBitWithBlackWhitePalette) {
    Picture picture(10, 1, PixelFormat::Mono1);
    picture.bytes()[0] = 0xA5;
    picture.bytes()[1] = 0xFF; // the padding bits must not leak into the file
    auto file = bmpCodec.encode(picture, {});
    ASSERT_TRUE(file);
    const Bytes& data = *file;
    // 54 bytes of headers and two palette entries make 62; the ten pixels need two bytes, padded
    // to four.
    ASSERT_EQ(data.size(), 62u + 4);
    EXPECT_EQ(le32At(data, 10), 62u);
    EXPECT_EQ(data[28], 1);
    EXPECT_EQ(le32At(data, 46), 2u);
    EXPECT_EQ(le32At(data, 54), 0x000000u);
    EXPECT_EQ(le32At(data, 58), 0xFFFFFFu);
    // Only the top two bits of the second byte are pixels, so 0xFF is written as 0xC0.
    EXPECT_EQ((Bytes(data.begin() + 62, data.end())), (Bytes{0xA5, 0xC0, 0, 0}));
}

TEST(BmpTest, Rle8HonoursDeltasAndEndsAndClipsLongRuns) {
    BmpFile file;
    file.width = 4;
    file.height = 3;
    file.bitsPerPixel = 8;
    file.compression = 1;
    // Entry 0 is grey rather than black, so pixels the codes skip can be told from ones that were
    // merely zeroed.
    file.palette = {0x101010, 0xFF0000, 0x00FF00};
    file.pixels = {
        6, 1,             // bottom row: a run longer than the row is cut at its end
        0, 0,             // end of line
        0, 2, 1, 1,       // move one right and one up: to the top row, x = 1
        0, 3, 2, 1, 2, 0, // three literal pixels, padded to a whole word
        0, 1,             // end of bitmap: the middle row was skipped
    };
    auto picture = decode(file);
    ASSERT_TRUE(picture) << picture.error().message;
    const Rgb grey{16, 16, 16}, red{255, 0, 0}, green{0, 255, 0};
    // Top row first. The delta leaves x = 0 of the top row at entry 0, and the literals 2, 1, 2
    // follow as green, red, green.
    const Rgb expected[3][4] = {
        {grey, green, red, green},
        {grey, grey, grey, grey},
        {red, red, red, red},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(picture->pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(BmpTest, Rle8WithoutEndFailsAsTruncated) {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.bitsPerPixel = 8;
    file.compression = 1;
    file.palette = {0, 0xFFFFFF};
    // A run fills the bottom row and the line ends, but then the data stops with the top row unset
    // and no end-of-bitmap code. That has to be an error, not a half-filled picture.
    file.pixels = {2, 1, 0, 0};
    EXPECT_TRUE(failsWith(decode(file), "truncated"));
}

TEST(BmpTest, SixteenBitBitfieldsScaleEachChannel) {
    BmpFile file;
    file.width = 4;
    file.bitsPerPixel = 16;
    file.compression = 3;
    file.masks = {0xF800, 0x07E0, 0x001F};
    // The four little-endian pixels are 0xF800, 0x07E0, 0x001F and 0x8410.
    file.pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84};
    auto picture = decode(file);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(picture->pixel(2, 0), (Rgb{0, 0, 255}));
    // 0x8410 holds red 16 of 31, green 32 of 63 and blue 16 of 31, which scale to 132, 130 and 132
    // of 255.
    EXPECT_EQ(picture->pixel(3, 0), (Rgb{132, 130, 132}));
}

TEST(BmpTest, ThirtyTwoBitWithoutMasksIgnoresTheFourthByte) {
    BmpFile file;
    file.width = 1;
    file.bitsPerPixel = 32;
    // If the zero were taken for alpha, the pixel would be fully transparent and lose its colour.
    file.pixels = {10, 20, 30, 0};
    auto picture = decode(file);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{30, 20, 10}));
}

TEST(BmpTest, OneBitWithColouredPaletteStaysColour) {
    BmpFile file;
    file.width = 2;
    file.bitsPerPixel = 1;
    file.palette = {0xFF0000, 0x0000FF};
    // The top bits are 0 and 1, so the first pixel takes entry 0 and the second entry 1.
    file.pixels = {0x40, 0, 0, 0};
    auto picture = decode(file);
    ASSERT_TRUE(picture) << picture.error().message;
    // A Mono1 picture could not hold red and blue.
    EXPECT_FALSE(picture->isMono());
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{0, 0, 255}));
}

TEST(BmpTest, IndexBeyondTheColourTableIsBlack) {
    BmpFile file;
    file.width = 2;
    file.bitsPerPixel = 8;
    file.palette = {0xFFFFFF, 0x00FF00};
    // Index 200 has no entry in a table of two; it must neither fail the file nor read past the
    // table.
    file.pixels = {1, 200, 0, 0};
    auto picture = decode(file);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->pixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(picture->pixel(1, 0), (Rgb{0, 0, 0}));
}

// One change to a file that is otherwise good, and a fragment of the error it must cause.
struct Damage {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(BmpFile&);
    const char* message;
};

// The two large sizes differ in kind: 100000 squared is 10^10 and overflows 32 bits, while 30000
// squared is 900 million and fits, so the second needs a real limit on pixels.
const Damage kDamage[] = {
    {"zero width", [](BmpFile& f) { f.width = 0; }, "size"},
    {"huge size", [](BmpFile& f) { f.width = f.height = 100000; }, "too large"},
    {"too many pixels", [](BmpFile& f) { f.width = f.height = 30000; }, "too large"},
    {"short pixel data", [](BmpFile& f) { f.pixels.resize(2); }, "truncated"},
    {"odd depth", [](BmpFile& f) { f.bitsPerPixel = 7; }, "damaged"},
    {"JPEG inside", [](BmpFile& f) { f.compression = 4; }, "not supported"},
    {"RLE8 at 24 bits", [](BmpFile& f) { f.compression = 1; }, "damaged"},
    {"scattered mask",
     [](BmpFile& f) {
         f.bitsPerPixel = 32;
         f.compression = 3;
         // The red mask has a gap between its two groups of four bits, so it does not describe one
         // run of bits.
         f.masks = {0xF0F000, 0xFF00, 0xFF};
         f.pixels.resize(4);
     },
     "damaged"},
};

TEST(BmpTest, DamagedHeadersFailWithAReason) {
    for (const Damage& damage : kDamage) {
        SCOPED_TRACE(damage.what);
        BmpFile file;
        // A whole padded row for the default 1x1 picture, so that the damage applied next is what
        // makes decoding fail.
        file.pixels = {1, 2, 3, 0};
        damage.apply(file);
        EXPECT_TRUE(failsWith(decode(file), damage.message));
    }
}

TEST(BmpTest, SniffNeedsTheSignatureAndAKnownHeaderSize) {
    BmpFile file;
    Bytes data = file.bytes();
    EXPECT_TRUE(bmpCodec.sniff(data));
    // Byte 14 is the low byte of the header size, turning 40 into 41.
    data[14] = 41;
    EXPECT_FALSE(bmpCodec.sniff(data));
    EXPECT_FALSE(bmpCodec.sniff(Bytes{'B', 'A', 0, 0}));
}

// Rows as a placed-row decoder hands them over, put back together.
class Collected : public PlacedRowReceiver {
public:
    // Has to run before the other two methods, which take size and format from the picture made
    // here.
    bool start(const PictureShape& shape) override {
        picture = Picture(shape.width, shape.height, shape.format);
        return true;
    }
    Region wanted() const override { return {0, 0, picture.width(), picture.height()}; }
    void row(int y, int x, int count, const std::uint8_t* pixels) override {
        order.push_back(y);
        // Packed rows round up to whole bytes: 10 mono pixels take 2.
        const std::size_t bytes = picture.isMono() ? (static_cast<std::size_t>(count) + 7) / 8
                                                   : static_cast<std::size_t>(count) * 3;
        std::memcpy(picture.row(y) + x * 3, pixels, bytes);
    }
    Picture picture;
    std::vector<int> order;
};

// The file's bytes handed out front to back, as an inflating reader gives them.
std::function<bool(std::uint8_t*, std::size_t)> frontToBack(const Bytes& file) {
    // The reader keeps a reference, so the bytes must outlive it. Its position lives in the
    // closure, which is why the lambda is mutable.
    return [&file, at = std::size_t{0}](std::uint8_t* out, std::size_t count) mutable {
        // A request that passes the end fails as a whole: nothing is copied and the position
        // stays.
        if (at + count > file.size())
            return false;
        std::memcpy(out, file.data() + at, count);
        at += count;
        return true;
    };
}

TEST(BmpInStoredOrder, GivesEveryRowOnceInTheOrderStoredAndTheSamePixels) {
    for (const Picture& source : {colourPattern(), monoPattern(), noisePicture(37, 11, 16)}) {
        auto encoded = bmpCodec.encode(source, {});
        ASSERT_TRUE(encoded.ok());
        Collected rows;
        auto decoded = decodeBmpInStoredOrder(frontToBack(*encoded), {}, rows);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        // Two separate answers: ok() says there was no error, the value says that the rows were
        // delivered.
        EXPECT_TRUE(*decoded);
        EXPECT_EQ(maxChannelDifference(rows.picture, source), 0);
        // Written bottom row first, and read so.
        std::vector<int> bottomFirst(static_cast<std::size_t>(source.height()));
        for (int i = 0; i < source.height(); ++i)
            bottomFirst[static_cast<std::size_t>(i)] = source.height() - 1 - i;
        // Comparing the whole list also catches a row that is missing or given twice.
        EXPECT_EQ(rows.order, bottomFirst);
    }
}

TEST(BmpInStoredOrder, LeavesRunLengthCodesToTheWholeDecoderAndSaysWhenTheFileEnds) {
    BmpFile rle;
    rle.width = 2;
    rle.height = 1;
    rle.bitsPerPixel = 8;
    rle.compression = 1;
    rle.palette = {0x000000, 0xFFFFFF};
    // A run of two pixels of entry 1, then the end of the bitmap: a good file, so the result is
    // false and not an error.
    rle.pixels = {2, 1, 0, 1};
    Collected rows;
    const Bytes rleBytes = rle.bytes();
    auto decoded = decodeBmpInStoredOrder(frontToBack(rleBytes), {}, rows);
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(*decoded);
    // No row may have gone out, or a caller turning to the whole decoder would have received part
    // of the picture already.
    EXPECT_TRUE(rows.order.empty());

    auto encoded = bmpCodec.encode(colourPattern(), {});
    ASSERT_TRUE(encoded.ok());
    // The reader now runs dry before the last rows, which must come back as an error and not as
    // the false used for run-length files.
    encoded->resize(encoded->size() - 100);
    Collected cut;
    EXPECT_FALSE(decodeBmpInStoredOrder(frontToBack(*encoded), {}, cut).ok());
}

} // namespace
} // namespace parvello::test
