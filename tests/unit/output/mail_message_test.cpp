/*
 * Pins down how a mailing is put together: the order of the slides, the attachment names, the body
 * text, a file path that is still free and the encoded picture bytes. The text tests compare whole
 * strings, while the picture test decodes what was encoded and reads the PNG header directly.
 */
#include "output/mail/mail_message.h"
#include "support/hostile_labels.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace parvello {
namespace {

TEST(MailMessage, SlidesGoFromTheLastSelectedToTheFirst) {
    // Neither the input nor its reversal (3, 0, 5) is in descending order, so only sorting passes.
    EXPECT_EQ(mailingOrder({5, 0, 3}), (std::vector<int>{5, 3, 0}));
    EXPECT_EQ(mailingOrder({2}), (std::vector<int>{2}));
}

TEST(MailMessage, NamesCarryMonthDayTimeAndNumber) {
    std::tm when{};
    // tm_mon counts from 0, so 2 is written as 03. The name is p, then 03 14 15 30 25, then the
    // number without padding.
    when.tm_mon = 2;
    when.tm_mday = 14;
    when.tm_hour = 15;
    when.tm_min = 30;
    when.tm_sec = 25;
    EXPECT_EQ(attachmentName(when, 2, true), "p03141530252.jpg");
    EXPECT_EQ(attachmentName(when, 12, false), "p031415302512.png");
    when.tm_mon = 11;
    when.tm_mday = 1;
    when.tm_hour = 0;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(attachmentName(when, 1, false), "p12010005091.png");
}

TEST(MailMessage, BodyListsTheLabelsOnLinesOfTheirOwn) {
    EXPECT_EQ(mailBody({"third", "", "first"}), "Attached images:\r\nthird\r\n\r\nfirst\r\n");
}

TEST(MailMessage, EveryLabelTakesExactlyOneLineAsTyped) {
    std::vector<std::string> labels;
    std::string expected = "Attached images:\r\n";
    for (const test::HostileLabel& label : test::hostileLabels()) {
        labels.push_back(label.text);
        expected += label.oneLine + "\r\n";
    }
    EXPECT_EQ(mailBody(labels), expected);
    // CR LF together become one blank; a lone CR, U+2028 and a tab become one each.
    EXPECT_EQ(mailBody({"a\r\nb", "c\rd\u2028e\tf"}), "Attached images:\r\na b\r\nc d e f\r\n");
}

TEST(MailMessage, AFileStillThereIsNeverOverwritten) {
    test::TempDir dir;
    // Asking for a path creates no file, so the test writes one before asking again.
    EXPECT_EQ(freeAttachmentPath(dir.path(), "p1.jpg"), dir / "p1.jpg");
    std::ofstream(dir / "p1.jpg") << "first mailing";
    EXPECT_EQ(freeAttachmentPath(dir.path(), "p1.jpg"), dir / "p1_2.jpg");
    std::ofstream(dir / "p1_2.jpg") << "second mailing";
    EXPECT_EQ(freeAttachmentPath(dir.path(), "p1.jpg"), dir / "p1_3.jpg");
}

Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                              std::uint8_t((x * y) & 0xFF)});
    return picture;
}

// Bit depth and colour type from the PNG header.
std::pair<int, int> pngKind(const Bytes& png) {
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 8: the depth is
    // at 24.
    return {png.at(24), png.at(25)};
}

TEST(MailMessage, AttachmentsAreJpegOrSmallPng) {
    const Picture photo = gradient(120, 90);
    auto jpeg = attachmentBytes(photo, true);
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(sniffFormat(*jpeg), ImageFormat::Jpeg);
    auto decoded = decodePicture(*jpeg);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->width(), 120);
    EXPECT_NEAR(decoded->pixel(60, 45).r, photo.pixel(60, 45).r, 12);

    auto png = attachmentBytes(photo, false);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(pngKind(*png), std::make_pair(8, 3)) << "a palette picture";

    // A width of 33 leaves one pixel beyond the last whole byte of a row.
    Picture mono(33, 7, PixelFormat::Mono1);
    mono.setBit(3, 2, true);
    auto bits = attachmentBytes(mono, false);
    ASSERT_TRUE(bits.ok());
    EXPECT_EQ(pngKind(*bits), std::make_pair(1, 0)) << "1-bit grey";
    auto back = decodePicture(*bits);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, mono);
}

} // namespace
} // namespace parvello
