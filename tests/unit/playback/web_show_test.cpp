/*
 * Writes slide shows as a single HTML page and checks its text: times, sizes, escaped labels,
 * embedded pictures and the absence of web addresses. Escaping and Base64 are first tested on
 * their own. The fixture appends slides, writes the page to a temporary directory and returns it
 * as a string. The main test takes that apart with a regular expression and decodes the pictures
 * with a Base64 reader kept here, so the encoder is not checked against itself.
 */
#include "imaging/codec.h"
#include "playback/web/html_text.h"
#include "playback/web/web_show.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <cstring>
#include <regex>

namespace parvello {
namespace {

TEST(HtmlText, EscapesEveryCharacterThatMeansSomething) {
    // Order matters for the ampersand: if it were replaced after the others, the result for <
    // would be escaped again into &amp;lt;.
    EXPECT_EQ(escapeHtml("a<b>&\"c'd"), "a&lt;b&gt;&amp;&quot;c&#39;d");
    EXPECT_EQ(escapeHtml("Grüße"), "Grüße");
}

// Lengths of one, two and three bytes cover two, one and no padding signs. The last row has bytes
// above 127, which must not be taken as negative.
TEST(HtmlText, Base64) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        const std::string in = c.in;
        std::string out;
        appendBase64(ByteView(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()), out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// All channels depend on the position, so a shifted row or a swapped channel would show. Values
// above 255 wrap: column 37 gives 259, stored as 3.
Picture pattern(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                              static_cast<std::uint8_t>((x ^ y) * 3)});
    return picture;
}

// Stops at the first padding sign or at a character outside the alphabet and returns the bytes
// complete by then.
std::vector<std::uint8_t> fromBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(alphabet, c);
        if (c == '=' || !at)
            break;
        bits = bits << 6 | static_cast<std::uint32_t>(at - alphabet);
        // Here count is the number of bits not yet handed out. "Zg" brings 12: the upper 8 leave
        // as "f" and the other 4 are filler. Bits already used stay above and are cut off by the
        // cast.
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

class WebShow : public testing::Test {
protected:
    void add(const std::string& label, std::int32_t duration, std::uint8_t jpeg,
             const Picture& picture) {
        trslide record;
        record.label = label;
        record.duration = duration;
        record.saveAsJpeg = jpeg;
        ASSERT_TRUE(presentation.append(record, picture, Picture(4, 3)).ok());
    }
    // Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failure to
    // read the file the string is empty, and the searches in the tests fail in turn.
    std::string written(const WebShowOptions& options = {}) {
        const Status status = WriteWebShow(presentation, dir / "show.html", options);
        // The error is asked for only when there is one.
        EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
        auto bytes = readFileBytes(dir / "show.html");
        return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    Presentation presentation;
    test::TempDir dir;
};

TEST_F(WebShow, HoldsEverySlideInsideAndFetchesNothing) {
    add("<script>alert(1)</script>", 100, 0, pattern(40, 30));
    add("photo & co", 0, 1, pattern(64, 48));
    add("stays", -5, 0, pattern(8, 8));
    // The colour 10, 20, 30 reads 0a141e in hexadecimal. The default of 70 hundredths must appear
    // as 700, because the page counts in milliseconds.
    const std::string html = written(WebShowOptions{{10, 20, 30}, 70});

    EXPECT_NE(html.find("Content-Security-Policy\" content=\"default-src 'none'"),
              std::string::npos);
    EXPECT_EQ(html.find("http:"), std::string::npos);
    EXPECT_EQ(html.find("https:"), std::string::npos);
    EXPECT_EQ(html.find("<script>alert"), std::string::npos) << "labels are escaped";
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("background: #0a141e"), std::string::npos);

    // The groups are the time in milliseconds, width, height, picture type and Base64 data, in
    // that order.
    const std::regex figure(
        "<figure class=\"slide\" hidden data-ms=\"(\\d+)\"[^>]*><img alt=\"[^\"]*\" "
        "width=\"(\\d+)\" "
        "height=\"(\\d+)\" src=\"data:image/(png|jpeg);base64,([A-Za-z0-9+/=]+)\"></figure>");
    // The matches point into html and do not copy it, so that string must outlive them and stay
    // unchanged.
    std::vector<std::smatch> slides;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), figure);
         it != std::sregex_iterator(); ++it)
        slides.push_back(*it);
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[0][1], "1000");
    EXPECT_EQ(slides[1][1], "700") << "0 takes the default duration";
    EXPECT_EQ(slides[2][1], "0") << "a negative duration stays, as in the player";
    EXPECT_EQ(slides[0][4], "png");
    EXPECT_EQ(slides[1][4], "jpeg");

    // A compressed slide's PNG gives back the very pixels; a JPEG slide's its size.
    auto png = decodePicture(fromBase64(slides[0][5]));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png->bytes().size(), pattern(40, 30).bytes().size());
    // The pattern made here lives until the end of the statement, long enough for the comparison.
    EXPECT_TRUE(
        std::equal(png->bytes().begin(), png->bytes().end(), pattern(40, 30).bytes().begin()));
    auto jpeg = decodePicture(fromBase64(slides[1][5]));
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(jpeg->width(), 64);
    EXPECT_EQ(slides[1][2], "64");
    EXPECT_EQ(slides[1][3], "48");
}

TEST_F(WebShow, AFailedWriteKeepsTheOldFileAndAnEmptyShowWritesNothing) {
    // An empty file plays the old one: still 0 bytes after exporting a show without slides, it was
    // neither replaced nor removed.
    ASSERT_TRUE(writeFileAtomically(dir / "show.html", ByteView()).ok());
    EXPECT_TRUE(WriteWebShow(presentation, dir / "show.html", {}).ok());
    EXPECT_EQ(std::filesystem::file_size(dir / "show.html"), 0u);

    add("one", 100, 0, pattern(4, 4));
    // The directory is missing, so the export must fail, name the file in its message and not
    // create the directory.
    const Status missing = WriteWebShow(presentation, dir / "no" / "show.html", {});
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("show.html"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(WebShowName, HtmlOrHtmInAnyCase) {
    EXPECT_TRUE(isWebShowName("a/show.html"));
    EXPECT_TRUE(isWebShowName("SHOW.HTM"));
    EXPECT_FALSE(isWebShowName("show.pvs"));
    // The ending counts only after a dot.
    EXPECT_FALSE(isWebShowName("html"));
}

} // namespace
} // namespace parvello
