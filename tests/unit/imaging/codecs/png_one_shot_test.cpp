// The one-shot PNG decoder against libpng: every colour type, depth, filter and transparency
// gives libpng's pixels, and a file either decoder turns down gets libpng's verdict.

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/png_one_shot.h"
#include "patterns.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <zlib.h>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;
using codecs::decodePngOneShot;
using codecs::decodePngWithLibpng;

// Writes PNG files from chosen samples, filters and stream settings, then decodes them with the
// one-shot decoder and with libpng and compares the results. PngFile carries the path: filtered
// turns rows into filter bytes and differences, deflated compresses them, and write wraps the
// stream in chunks with valid check sums. Files the one-shot decoder should take go to
// expectSameAsLibpng. Damaged or declined ones go to expectSameVerdict, which accepts a refusal as
// long as the program's decoder and libpng agree.
void putBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the body alone, while the check sum covers the type and the body. That is why
// the start is noted after the length is written.
void putChunk(Bytes& out, const char* type, const Bytes& body) {
    putBe32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBe32(out, static_cast<std::uint32_t>(
                     crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The distances are those from a + b - c to a, b and c, simplified. For a = 10, b = 20, c = 12
// they are 8, 2 and 6, so b is chosen. Ties go to a, then b, and the order matters because the
// decoder has to make the same choice.
int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A file written the way the test asks: the rows' samples as given, each row filtered with
// the next filter of `filters`, the stream deflated with `windowBits` and cut into `pieces`
// IDAT chunks.
struct PngFile {
    int width = 0, height = 0, depth = 8, colourType = 2;
    Bytes rows; // unfiltered, packed, without filter bytes
    Bytes palette, transparency;
    // Row y uses entry y modulo the list's size, so the list must not be empty.
    std::vector<std::uint8_t> filters = {0, 1, 2, 3, 4};
    int windowBits = 15;
    int pieces = 1;
    bool resolution = false;

    // Grey and palette pictures have one sample per pixel, colour three, and alpha adds one.
    int channels() const {
        return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    }
    // Rows end on a whole byte: 37 pixels of one bit take 5 bytes. The width is widened first so
    // that the product is not computed as an int.
    std::size_t rowBytes() const {
        return (static_cast<std::size_t>(width) * channels() * depth + 7) / 8;
    }

    Bytes filtered() const {
        const std::size_t n = rowBytes();
        // Filters look back one whole pixel, or one byte when pixels are packed: 16-bit colour
        // with alpha gives 8, while a depth of 4 gives 0 and is raised to 1.
        const std::size_t bpp = std::max<std::size_t>(1, channels() * depth / 8);
        Bytes out;
        for (int y = 0; y < height; ++y) {
            // The rows must hold height times rowBytes bytes, as nothing here checks it.
            const std::uint8_t* row = rows.data() + y * n;
            const std::uint8_t* above = y > 0 ? row - n : nullptr;
            const std::uint8_t filter = filters[static_cast<std::size_t>(y) % filters.size()];
            out.push_back(filter);
            for (std::size_t i = 0; i < n; ++i) {
                // The neighbours come from the unfiltered rows, which is what a decoder has once
                // it has undone the earlier bytes. Those left of the row or above the picture
                // count as 0.
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = above ? above[i] : 0;
                const int c = above && i >= bpp ? above[i - bpp] : 0;
                // The average is taken on ints, so the sum of two bytes does not wrap. A filter
                // number above 4 predicts 0 but is still written, which lets a test make an
                // invalid row.
                const int predicted = filter == 1   ? a
                                      : filter == 2 ? b
                                      : filter == 3 ? (a + b) / 2
                                      : filter == 4 ? paeth(a, b, c)
                                                    : 0;
                // Differences wrap modulo 256: 3 - 10 is stored as 249, and adding 10 brings back
                // 3.
                out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
            }
        }
        return out;
    }

    Bytes deflated() const {
        const Bytes data = filtered();
        z_stream z{};
        // The window size also goes into the stream's header, where a decoder reads how far back
        // distances may reach.
        deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
        // The bound is asked for after the settings are made, as it depends on them. With that
        // much room a single finishing call completes the stream.
        Bytes out(deflateBound(&z, data.size()));
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        // The buffer was sized for the worst case, and the count must be read before the stream
        // state is released.
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

    // The stream is a parameter so that a test can pass a damaged or foreign one and still get
    // correct chunk check sums around it.
    Bytes write(const Bytes& stream) const {
        Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
        Bytes header;
        putBe32(header, static_cast<std::uint32_t>(width));
        putBe32(header, static_cast<std::uint32_t>(height));
        // The three zeros are compression method, filter method and no interlacing.
        header.insert(header.end(), {static_cast<std::uint8_t>(depth),
                                     static_cast<std::uint8_t>(colourType), 0, 0, 0});
        putChunk(out, "IHDR", header);
        // The values are pixels per metre, as the final 1 says: 5905 is about 150 dpi across and
        // 11811 about 300 dpi down.
        if (resolution) {
            Bytes phys;
            putBe32(phys, 5905);
            putBe32(phys, 11811);
            phys.push_back(1);
            putChunk(out, "pHYs", phys);
        }
        if (!palette.empty())
            putChunk(out, "PLTE", palette);
        if (!transparency.empty())
            putChunk(out, "tRNS", transparency);
        for (int i = 0; i < pieces; ++i) {
            // Each cut is the next piece's start, so no byte is lost or doubled. A stream of 100
            // bytes in 7 pieces is cut at 14, 28, 42, 57, 71 and 85.
            const std::size_t from = stream.size() * i / pieces;
            const std::size_t to = stream.size() * (i + 1) / pieces;
            putChunk(out, "IDAT", Bytes(stream.begin() + from, stream.begin() + to));
        }
        putChunk(out, "IEND", {});
        return out;
    }
    Bytes write() const { return write(deflated()); }
};

// Bytes 0 to 6 are equal, 7 to 20 are noise, 21 to 27 repeat byte 20, and so on. The same seed
// gives the same bytes.
Bytes randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(count);
    // Runs of equal bytes as well as noise, so every filter meets both.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (i / 7) % 3 == 0 && i > 0 ? out[i - 1] : static_cast<std::uint8_t>(random());
    return out;
}

// The default width of 37 leaves unused bits at the end of a row for depths 1, 2 and 4. A palette
// gets an entry for every index the depth can express.
PngFile randomFile(int colourType, int depth, unsigned seed, int width = 37, int height = 11) {
    PngFile file;
    file.width = width;
    file.height = height;
    file.colourType = colourType;
    file.depth = depth;
    // rowBytes reads the width, colour type and depth, so these have to be set before this line.
    file.rows = randomBytes(file.rowBytes() * height, seed);
    if (colourType == 3)
        file.palette = randomBytes(3 * (1 << depth), seed + 1);
    return file;
}

// Collects rows handed over one at a time.
class Rows : public RowReceiver {
public:
    bool start(const PictureShape& shape) override {
        picture.reset(shape.width, shape.height, shape.format);
        picture.setDpi(shape.dpiX, shape.dpiY);
        return true;
    }
    // A full stride is copied, so the caller must supply that many bytes. The row counter is not
    // reset by start, so one object serves one decode.
    void row(const std::uint8_t* pixels) override {
        std::copy_n(pixels, picture.stride(), picture.row(next++));
    }
    Picture picture;
    int next = 0;
};

// The one-shot decoder takes the file and gives libpng's picture, also row by row.
void expectSameAsLibpng(const Bytes& file) {
    auto reference = decodePngWithLibpng(file, {});
    ASSERT_TRUE(reference) << reference.error().message;
    const std::optional<Picture> fast = decodePngOneShot(file, {});
    ASSERT_TRUE(fast.has_value()) << "left to libpng";
    EXPECT_EQ(*fast, *reference);
    EXPECT_EQ(fast->dpiX(), reference->dpiX());
    EXPECT_EQ(fast->dpiY(), reference->dpiY());

    Rows rows;
    DecodeOptions options;
    options.rows = &rows;
    const std::optional<Picture> streamed = decodePngOneShot(file, options);
    ASSERT_TRUE(streamed.has_value());
    // With a row receiver the pixels go there and the returned picture is null. It is still a
    // value, which separates success from a file left to libpng.
    EXPECT_TRUE(streamed->isNull());
    // A decoder that stopped early or sent a row twice would show here.
    EXPECT_EQ(rows.next, reference->height());
    EXPECT_EQ(rows.picture, *reference);
    EXPECT_EQ(rows.picture.dpiX(), reference->dpiX());
}

// The program's decoder and libpng alone agree: the same picture or the same message.
void expectSameVerdict(const Bytes& file, const DecodeOptions& options = {}) {
    auto ours = codecs::pngCodec.decode(file, options);
    auto reference = decodePngWithLibpng(file, options);
    // Agreement on success is settled first, because the branches below read either both pictures
    // or both errors.
    ASSERT_EQ(static_cast<bool>(ours), static_cast<bool>(reference))
        << (ours ? reference.error().message : ours.error().message);
    if (ours) {
        EXPECT_EQ(*ours, *reference);
    } else {
        EXPECT_EQ(ours.error().message, reference.error().message);
    }
    // Whatever the one-shot decoder takes, libpng takes the same way.
    if (const std::optional<Picture> fast = decodePngOneShot(file, options)) {
        ASSERT_TRUE(reference) << reference.error().message;
        EXPECT_EQ(*fast, *reference);
    }
}

struct Kind {
    int colourType;
    int depth;
};

// These are the fifteen pairs of colour type and depth that PNG allows.
const Kind kKinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                       {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

TEST(PngOneShotTest, EveryKindAndFilterGivesLibpngsPixels) {
    // Lists with a single filter also put it on the first row, where there is no row above.
    for (const Kind kind : kKinds)
        for (const std::vector<std::uint8_t>& filters :
             {std::vector<std::uint8_t>{0, 1, 2, 3, 4}, {1}, {3}, {4}}) {
            // A failed assertion in the helper ends only the helper and the loop goes on, so the
            // trace has to name the case.
            SCOPED_TRACE("colour type " + std::to_string(kind.colourType) + ", depth " +
                         std::to_string(kind.depth) + ", first filter " +
                         std::to_string(filters[0]));
            PngFile file = randomFile(kind.colourType, kind.depth, 7);
            file.filters = filters;
            expectSameAsLibpng(file.write());
        }
}

TEST(PngOneShotTest, TransparencyGivesLibpngsPixels) {
    for (const Kind kind : kKinds) {
        // PNG forbids a transparency chunk for colour types that carry their own alpha.
        if (kind.colourType == 4 || kind.colourType == 6)
            continue;
        SCOPED_TRACE("colour type " + std::to_string(kind.colourType) + ", depth " +
                     std::to_string(kind.depth));
        PngFile file = randomFile(kind.colourType, kind.depth, 11);
        if (kind.colourType == 3) {
            // Fewer alpha values than palette entries: the rest are opaque.
            file.transparency = randomBytes(std::max(1, (1 << kind.depth) / 2), 3);
        } else {
            // The key is a colour that occurs: the first pixel's.
            const int samples = kind.colourType == 0 ? 1 : 3;
            // The key takes two bytes per sample at any depth, high byte first. For packed samples
            // the first pixel is in the top bits: 0xA7 at depth 4 gives 10.
            for (int i = 0; i < samples; ++i) {
                unsigned value = 0;
                if (kind.depth == 16)
                    value = file.rows[2 * i] << 8 | file.rows[2 * i + 1];
                else if (kind.depth == 8)
                    value = file.rows[i];
                else
                    value = file.rows[0] >> (8 - kind.depth);
                file.transparency.push_back(static_cast<std::uint8_t>(value >> 8));
                file.transparency.push_back(static_cast<std::uint8_t>(value));
            }
        }
        expectSameAsLibpng(file.write());
    }
}

TEST(PngOneShotTest, EverySixteenBitValueScalesAsInLibpng) {
    PngFile file;
    // 256 times 256 pixels make room for each of the 65536 values once; the row number is the high
    // byte.
    file.width = file.height = 256;
    file.colourType = 0;
    file.depth = 16;
    for (unsigned v = 0; v < 65536; ++v) {
        file.rows.push_back(static_cast<std::uint8_t>(v >> 8));
        file.rows.push_back(static_cast<std::uint8_t>(v));
    }
    expectSameAsLibpng(file.write());
}

TEST(PngOneShotTest, PaletteIndicesPastThePaletteAndResolution) {
    PngFile file = randomFile(3, 8, 5);
    file.palette.resize(3 * 100); // indices 100 and up have no entry
    file.resolution = true;
    expectSameAsLibpng(file.write());

    PngFile mono = randomFile(3, 1, 6);
    mono.palette = {255, 255, 255, 0, 0, 0}; // 1 is black: a black-and-white picture
    expectSameAsLibpng(mono.write());
    mono.palette = {0, 0, 0, 255, 255, 255, 9, 9, 9}; // more entries than the depth allows
    expectSameAsLibpng(mono.write());
}

TEST(PngOneShotTest, ImageDataInManyChunksAndSmallWindows) {
    PngFile file = randomFile(6, 8, 9, 120, 40);
    file.pieces = 7;
    expectSameAsLibpng(file.write());

    // A window smaller than the data: zlib refuses distances past it, so libpng decides.
    file.windowBits = 9;
    // The window is now 512 bytes, while the filtered data has 40 rows of 481 bytes, 19240 in all.
    const Bytes smallWindow = file.write();
    EXPECT_FALSE(decodePngOneShot(smallWindow, {}).has_value());
    expectSameVerdict(smallWindow);

    // Ten rows of 11 bytes are 110 bytes, so no distance can reach past 512.
    PngFile tiny = randomFile(0, 8, 9, 10, 10);
    tiny.windowBits = 9; // the whole data fits the window
    expectSameAsLibpng(tiny.write());
}

TEST(PngOneShotTest, DamagedFilesGetLibpngsVerdict) {
    const PngFile good = randomFile(2, 8, 21, 64, 32);
    const Bytes stream = good.deflated();
    std::vector<std::pair<std::string, Bytes>> cases;

    Bytes flipped = good.write();
    // The bit is changed after the check sums were written, so the chunk no longer matches its
    // own.
    flipped[flipped.size() / 2] ^= 0x10;
    cases.emplace_back("a flipped bit, the chunk's check sum fails", flipped);

    Bytes badAdler = stream;
    // The last byte belongs to the stream's Adler-32. The chunk's check sum is computed afterwards
    // and fits, so the error appears only once the data is inflated.
    badAdler.back() ^= 1;
    cases.emplace_back("the stream's check sum fails", good.write(badAdler));

    Bytes shortStream = stream;
    shortStream.resize(stream.size() / 2);
    cases.emplace_back("the stream ends early", good.write(shortStream));

    PngFile badFilter = good;
    // Row 3 is the first with the invalid number, after three good rows.
    badFilter.filters = {0, 0, 0, 5};
    cases.emplace_back("a filter that does not exist", badFilter.write());

    PngFile moreData = good;
    // Doubling the height makes the stream cover 64 rows, while the file is written from the good
    // header, which announces 32.
    moreData.height = good.height * 2;
    moreData.rows.insert(moreData.rows.end(), good.rows.begin(), good.rows.end());
    const Bytes longer = moreData.deflated();
    cases.emplace_back("more image data than rows", good.write(longer));

    PngFile paletteless = randomFile(3, 8, 1);
    paletteless.palette.clear();
    cases.emplace_back("a palette picture without palette", paletteless.write());

    const Bytes whole = good.write();
    // Twelve bytes are exactly the end chunk. Twenty also take the image chunk's check sum and the
    // last four bytes of its stream. Forty end inside the chunk header that follows the first 33
    // bytes.
    for (std::size_t cut :
         {whole.size() - 12, whole.size() - 20, whole.size() / 2, std::size_t{40}})
        cases.emplace_back("cut at " + std::to_string(cut),
                           Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));

    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        expectSameVerdict(bytes);
    }
}

TEST(PngOneShotTest, InterlacedAndTooLargePicturesAreLeftToLibpng) {
    const Bytes interlaced = readData(codecData("png/interlaced.png"));
    EXPECT_FALSE(decodePngOneShot(interlaced, {}).has_value());

    const PngFile file = randomFile(2, 8, 2, 64, 64);
    DecodeOptions small;
    // The picture has 4096 pixels and the limit is 4032, one row short.
    small.maxPixels = 64 * 63;
    EXPECT_FALSE(decodePngOneShot(file.write(), small).has_value());
    expectSameVerdict(file.write(), small);
}

TEST(PngOneShotTest, FixturesAndDamagedFilesGetLibpngsVerdict) {
    int taken = 0;
    for (const char* folder : {"png", "malformed/png"})
        for (const auto& entry : fs::directory_iterator(codecData(folder))) {
            SCOPED_TRACE(entry.path().string());
            const Bytes file = readData(entry.path());
            expectSameVerdict(file);
            // The test adds 1 for a file that was taken and 0 for one left to libpng. A new
            // fixture that the one-shot decoder takes raises the expected total below.
            taken += decodePngOneShot(file, {}).has_value();
        }
    // Every fixture but the interlaced one is read in one go.
    EXPECT_EQ(taken, 10);
}

} // namespace
} // namespace parvello::test
