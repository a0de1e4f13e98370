// The document writer takes each object out of memory once it is final (images when drawn, pages
// when the next one starts, bookmarks once closed) and puts the document together at the end.
// The bytes stay those of small_show.pdf, which the writer made when it held everything in
// memory, whether or not bookmarks are closed on the way.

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

// The small show, with its bookmarks closed as soon as they may be when `close` is set.
Bytes writeSmallShow(bool close) {
    const PdfDate created{2026, 12, 16, 5, 30, 0};
    const PdfDate modified{2026, 12, 16, 5, 31, 7};
    auto document = PdfDocument::create(596, 842, "Parvello test", created);
    EXPECT_TRUE(document) << document.error().message;
    if (!document)
        return {};
    PdfDocument& pdf = **document;

    // A JPEG slide, a slide of few colours (indexed) and one of many (RGB), on two pages.
    const auto jpeg = makePdfSlideImage(pattern(160, 120, 200, true), true);
    const auto indexed = makePdfSlideImage(pattern(120, 90, 12, false), false);
    const auto rgb = makePdfSlideImage(pattern(300, 200, 1000, true), false);
    EXPECT_TRUE(jpeg && indexed && rgb);
    if (!jpeg || !indexed || !rgb)
        return {};
    EXPECT_EQ(indexed->kind, PdfImageKind::FlateIndexed);
    EXPECT_EQ(rgb->kind, PdfImageKind::FlateRgb);

    EXPECT_TRUE(pdf.addPage("Helvetica", 10).ok());
    auto contents = pdf.addOutline({}, "Contents", 0, 842);
    EXPECT_TRUE(contents);
    if (!contents)
        return {};
    EXPECT_TRUE(pdf.drawText("Page 1", 40, 800).ok());
    EXPECT_TRUE(pdf.drawImage(*jpeg, "S1", 40, 500, 240, 180).ok());
    auto first = pdf.addOutline(*contents, "The first slide", 40, 680);
    EXPECT_TRUE(first);
    if (close && first) {
        // Closed before the entry after it exists, so taken out of memory when that comes.
        pdf.closeOutline(*first);
        const auto refused = pdf.addOutline(*first, "Too late", 40, 680);
        EXPECT_TRUE(!refused && refused.error().message.find("closed") != std::string::npos);
    }
    EXPECT_TRUE(pdf.drawImage(*indexed, "S2", 300, 500, 240, 180).ok());
    EXPECT_TRUE(pdf.addOutline(*contents, "Zweite Folie \xC3\xA4\xE2\x82\xAC", 300, 680));
    EXPECT_TRUE(pdf.addPage("Helvetica", 10).ok());
    EXPECT_TRUE(pdf.drawText("Page 2", 40, 800).ok());
    EXPECT_TRUE(pdf.drawImage(*rgb, "S3", 40, 400, 300, 200).ok());
    EXPECT_TRUE(pdf.addOutline(*contents, "\xE6\x97\xA5\xE6\x9C\xAC", 40, 600));
    if (close) {
        pdf.closeOutline({});
        EXPECT_FALSE(pdf.addOutline(*contents, "Too late", 0, 842));
    }

    test::TempDir dir;
    const std::filesystem::path path = dir / "show.pdf";
    auto out = AtomicFileWriter::create(path);
    EXPECT_TRUE(out);
    if (!out)
        return {};
    const Status written = pdf.write(modified, *out);
    EXPECT_TRUE(written.ok()) << written.error().message;
    EXPECT_TRUE(out->commit().ok());
    return fileBytes(path);
}

TEST(PdfDocumentTest, ASmallShowComesOutByteForByteAsBefore) {
    const Bytes expected = fileBytes(PARVELLO_TEST_DATA "/output/small_show.pdf");
    ASSERT_FALSE(expected.empty());
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "bookmarks closed" : "bookmarks left open");
        EXPECT_TRUE(writeSmallShow(close) == expected);
    }
}

} // namespace
} // namespace parvello
