// TIFF: the form we write, and libtiff kept quiet.

#include "imaging/codecs/codecs.h"
#include "patterns.h"

#include <gtest/gtest.h>
#include <map>

namespace parvello::test {
namespace {

using codecs::tiffCodec;

// The one-value fields of the first directory of a little-endian TIFF.
std::map<int, std::uint32_t> fieldsOf(const Bytes& tiff) {
    // Puts the low byte first, so it fits only files that begin with II.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(tiff[at] | tiff[at + 1] << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::map<int, std::uint32_t> fields;
    // Bytes 4 to 7 of the file hold the offset of the first directory.
    const std::size_t directory = u32(4);
    for (std::uint32_t i = 0; i < u16(directory); ++i) {
        // A directory is a two-byte count followed by entries of 12 bytes: tag at 0, type at 2,
        // count at 4 and value at 8.
        const std::size_t entry = directory + 2 + 12 * i;
        // Type 3 is a 16-bit number and fills only the first half of the value field. A field too
        // big for four bytes holds an offset instead, as BitsPerSample does for three samples, so
        // the colour picture's depth is not checked below.
        fields[static_cast<int>(u16(entry))] =
            u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
    }
    return fields;
}

constexpr int BitsPerSample = 258, Compression = 259, Photometric = 262, SamplesPerPixel = 277;
// Rgb is a photometric value here, not the pixel type used in the other tests.
constexpr std::uint32_t Lzw = 5, MinIsBlack = 1, Rgb = 2;

TEST(TiffTest, WritesLzwRgbAndOneBitMinIsBlack) {
    auto colour = tiffCodec.encode(colourPattern(), {});
    ASSERT_TRUE(colour);
    // Stops the test if the file is not little-endian, since fieldsOf would misread it.
    ASSERT_EQ((*colour)[0], 'I');
    auto fields = fieldsOf(*colour);
    // Looking up an absent tag inserts 0, and no expected value is 0, so a missing field fails as
    // well.
    EXPECT_EQ(fields[Compression], Lzw);
    EXPECT_EQ(fields[Photometric], Rgb);
    EXPECT_EQ(fields[SamplesPerPixel], 3u);

    auto mono = tiffCodec.encode(monoPattern(), {});
    ASSERT_TRUE(mono);
    fields = fieldsOf(*mono);
    EXPECT_EQ(fields[Compression], Lzw);
    EXPECT_EQ(fields[Photometric], MinIsBlack);
    EXPECT_EQ(fields[SamplesPerPixel], 1u);
    EXPECT_EQ(fields[BitsPerSample], 1u);
}

TEST(TiffTest, DamagedFilesReportWithoutWritingToStderr) {
    auto file = tiffCodec.encode(noisePicture(30, 30, PixelFormat::Rgb24), {});
    ASSERT_TRUE(file);
    Bytes damaged = *file;
    const std::size_t directory = damaged[4] | damaged[5] << 8 | damaged[6] << 16;
    // Low byte first, FF 0F is 4095 entries, which would need 49140 bytes.
    damaged[directory] = 0xFF; // entry count far beyond the file
    damaged[directory + 1] = 0x0F;
    // By default libtiff prints its errors and warnings to stderr. The capture has to surround
    // both decodes, the damaged file and the cut one.
    testing::internal::CaptureStderr();
    auto picture = tiffCodec.decode(damaged, {});
    auto cut = tiffCodec.decode(ByteView(*file).first(file->size() / 2), {});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(picture);
    EXPECT_FALSE(cut);
    EXPECT_EQ(printed, "");
}

} // namespace
} // namespace parvello::test
