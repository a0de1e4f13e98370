// Photos read upright: the orientation a camera records (Exif in a JPEG, the orientation tag of
// a TIFF file) is applied when the picture is read.

#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg_frame_size.h"
#include "support/exif_photo.h"

#include <gtest/gtest.h>

namespace parvello::test {
namespace {

// Builds pictures of four coloured quadrants stored 48 by 32, records an orientation in the file
// bytes, decodes them and compares size and corner colours with the upright view. The JPEG, TIFF
// and damaged-segment tests all end in expectUpright, which takes the orientation the decoder
// should have applied. The last test skips decoding and compares Exif bytes before and after the
// rewrite. Its offsets count from the start of the content: 6 bytes of Exif mark, 8 of TIFF
// header, 2 of entry count, then 12 per entry.
constexpr int StoredWidth = 48;
constexpr int StoredHeight = 32;

void expectUpright(const Picture& picture, int orientation, const std::string& what) {
    // Orientations 5 to 8 exchange the axes, so the stored 48 by 32 reads as 32 by 48; 1 to 4 keep
    // the sides.
    const bool swapped = orientation >= 5;
    EXPECT_EQ(picture.width(), swapped ? StoredHeight : StoredWidth) << what;
    EXPECT_EQ(picture.height(), swapped ? StoredWidth : StoredHeight) << what;
    const auto corners = cornerColours(picture);
    for (int corner = 0; corner < 4; ++corner) {
        // The table is indexed by the orientation itself, 1 to 8, and tells which stored quadrant
        // lands in this corner. Colours are compared by nearness because JPEG does not keep them
        // exactly.
        const Rgb expected = QuadrantColours[UprightCorners[orientation][corner]];
        EXPECT_TRUE(near(corners[corner], expected))
            << what << ": corner " << corner << " is " << int(corners[corner].r) << ","
            << int(corners[corner].g) << "," << int(corners[corner].b);
    }
}

// The TIFF file of the picture with its orientation tag set to `orientation`.
Bytes tiffWithOrientation(const Picture& picture, int orientation) {
    Bytes tiff = *encodePicture(picture, ImageFormat::Tiff);
    EXPECT_EQ(tiff[0], 'I');
    // The offset is stored low byte first, so 8, 0, 0, 0 means 8. The last byte is widened before
    // the shift, as a value from 128 up would not fit an int.
    const std::size_t folder = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::size_t{tiff[7]} << 24;
    const int count = tiff[folder] | tiff[folder + 1] << 8;
    for (int i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the two-byte count, so entry 2 starts 26 bytes into the
        // folder.
        const std::size_t entry = folder + 2 + 12 * static_cast<std::size_t>(i);
        if ((tiff[entry] | tiff[entry + 1] << 8) == 0x0112) {
            // The value starts 8 bytes into the entry, after tag, type and count. With the low
            // byte first, changing this one byte is enough for 1 to 8.
            tiff[entry + 8] = static_cast<std::uint8_t>(orientation);
            return tiff;
        }
    }
    ADD_FAILURE() << "the TIFF writer wrote no orientation";
    return tiff;
}

TEST(Orientation, JpegPhotosAreReadUprightInEveryOrientationAndByteOrder) {
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const bool bigEndian : {false, true}) {
            const std::string what = "orientation " + std::to_string(orientation) +
                                     (bigEndian ? " (Motorola)" : " (Intel)");
            const Bytes photo = exifPhoto(StoredWidth, StoredHeight, orientation, bigEndian);
            auto picture = decodePicture(photo);
            ASSERT_TRUE(picture.ok()) << what << ": " << picture.error().message;
            expectUpright(*picture, orientation, what);
            // The size a caller plans with before decoding is the upright one too.
            const auto size = jpegFrameSize(photo);
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->width, picture->width()) << what;
            EXPECT_EQ(size->height, picture->height()) << what;
        }
}

TEST(Orientation, TiffPicturesAreReadUprightInEveryOrientation) {
    const Picture stored = quadrants(StoredWidth, StoredHeight);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        auto picture = decodePicture(tiffWithOrientation(stored, orientation));
        ASSERT_TRUE(picture.ok()) << orientation << ": " << picture.error().message;
        expectUpright(*picture, orientation, "TIFF orientation " + std::to_string(orientation));
    }
}

TEST(Orientation, ABrokenOrOddExifSegmentLeavesThePictureAsStored) {
    const Bytes jpeg = *encodePicture(quadrants(StoredWidth, StoredHeight), ImageFormat::Jpeg);
    Bytes pointsNowhere = exifContent(6, StoredWidth, StoredHeight);
    pointsNowhere[10] = 0xF0; // the first folder lies far beyond the segment
    Bytes outOfRange = exifContent(6, StoredWidth, StoredHeight);
    // The extra 12 steps over the first entry and the 8 reaches the value of the second, byte 36
    // of the content.
    outOfRange[6 + 8 + 2 + 12 + 8] = 9; // no such orientation
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0};
    for (const Bytes& content : {pointsNowhere, outOfRange, xmp}) {
        auto picture = decodePicture(withExif(jpeg, content));
        ASSERT_TRUE(picture.ok());
        expectUpright(*picture, 1, "damaged segment");
    }
}

TEST(Orientation, ThePhotoSavedUprightKeepsTheCamerasExifAndSaysUpright) {
    const Bytes content = exifContent(6, StoredWidth, StoredHeight);
    // Orientation 6 turns the stored 48 by 32 into 32 by 48, so the sides are passed exchanged.
    const Bytes saved = exifForUprightPicture(content, StoredHeight, StoredWidth);
    ASSERT_EQ(saved.size(), content.size());
    EXPECT_EQ(exifOrientation(saved), Orientation::TopLeft);
    // What the camera said stays; the size is the upright one; the old thumbnail is unlinked.
    EXPECT_EQ(std::string(saved.begin() + 6 + 8 + 2 + 8, saved.begin() + 6 + 8 + 2 + 11), "Cam");
    const Bytes again = exifContent(1, StoredHeight, StoredWidth);
    // The two comparisons leave out bytes 46 to 49 after the mark, the link to the next folder,
    // which is checked separately below.
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 6 + 46, again.begin()));
    EXPECT_TRUE(std::equal(saved.begin() + 6 + 50, saved.end(), again.begin() + 6 + 50));
    // Three entries precede the link, which puts it at byte 52. A zero link ends the chain of
    // folders.
    const std::size_t link = 6 + 8 + 2 + 3 * 12;
    EXPECT_EQ(Bytes(saved.begin() + link, saved.begin() + link + 4), Bytes(4, 0));
    // One byte after the mark is too short for a TIFF header, and the result is empty.
    EXPECT_TRUE(exifForUprightPicture(Bytes{'E', 'x', 'i', 'f', 0, 0, 'I'}, 1, 1).empty());
}

} // namespace
} // namespace parvello::test
