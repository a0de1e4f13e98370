// The document writer sends image data to a temporary file as each image is added and writes the
// document straight to the file being made. The bytes stay those of small_show.pdf, which the
// writer made when it held everything in memory and copied it to the file at the end.

#include "output/pdf_document.h"
#include "output/pdf_slide_image.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace parvello {
namespace {

// Colours from a table of `colours` entries, or, with `smooth`, shading across the picture too.
Picture pattern(int width, int height, int colours, bool smooth) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = (x * 7 + y * 3) % colours;
            const auto level = static_cast<std::uint8_t>(i * 255 / colours);
            picture.setPixel(x, y,
                             smooth ? Rgb{level, static_cast<std::uint8_t>(x * 255 / width),
                                          static_cast<std::uint8_t>(y * 255 / height)}
                                    : Rgb{level, static_cast<std::uint8_t>(255 - level), 90});
        }
    return picture;
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(PdfDocumentTest, ASmallShowComesOutByteForByteAsBefore) {
    const PdfDate created{2026, 12, 16, 5, 30, 0};
    const PdfDate modified{2026, 12, 16, 5, 31, 7};
    auto document = PdfDocument::create(596, 842, "Parvello test", created);
    ASSERT_TRUE(document) << document.error().message;
    PdfDocument& pdf = **document;

    // A JPEG slide, a slide of few colours (indexed) and one of many (RGB), on two pages.
    const auto jpeg = makePdfSlideImage(pattern(160, 120, 200, true), true);
    const auto indexed = makePdfSlideImage(pattern(120, 90, 12, false), false);
    const auto rgb = makePdfSlideImage(pattern(300, 200, 1000, true), false);
    ASSERT_TRUE(jpeg && indexed && rgb);
    ASSERT_EQ(indexed->kind, PdfImageKind::FlateIndexed);
    ASSERT_EQ(rgb->kind, PdfImageKind::FlateRgb);

    ASSERT_TRUE(pdf.addPage("Helvetica", 10).ok());
    auto contents = pdf.addOutline({}, "Contents", 0, 842);
    ASSERT_TRUE(contents);
    ASSERT_TRUE(pdf.drawText("Page 1", 40, 800).ok());
    ASSERT_TRUE(pdf.drawImage(*jpeg, "S1", 40, 500, 240, 180).ok());
    ASSERT_TRUE(pdf.addOutline(*contents, "The first slide", 40, 680));
    ASSERT_TRUE(pdf.drawImage(*indexed, "S2", 300, 500, 240, 180).ok());
    ASSERT_TRUE(pdf.addOutline(*contents, "Zweite Folie \xC3\xA4\xE2\x82\xAC", 300, 680));
    ASSERT_TRUE(pdf.addPage("Helvetica", 10).ok());
    ASSERT_TRUE(pdf.drawText("Page 2", 40, 800).ok());
    ASSERT_TRUE(pdf.drawImage(*rgb, "S3", 40, 400, 300, 200).ok());
    ASSERT_TRUE(pdf.addOutline(*contents, "\xE6\x97\xA5\xE6\x9C\xAC", 40, 600));

    test::TempDir dir;
    const std::filesystem::path path = dir / "show.pdf";
    auto out = AtomicFileWriter::create(path);
    ASSERT_TRUE(out);
    ASSERT_TRUE(pdf.write(modified, *out).ok());
    ASSERT_TRUE(out->commit().ok());

    const Bytes expected = fileBytes(PARVELLO_TEST_DATA "/output/small_show.pdf");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(fileBytes(path) == expected);
}

} // namespace
} // namespace parvello
