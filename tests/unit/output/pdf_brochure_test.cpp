/*
 * Writes brochures from presentations built in memory and reads the files back with command-line
 * PDF tools. makeShow turns SlideSpecs into a presentation, the fixture supplies a directory and
 * an output path, and PdfCheck opens the result, so a brochure must be written before a PdfCheck
 * is made for it. The checks go from the object structure through the drawing operators and the
 * extracted text to rendered pixels. FailedBrochure reuses the fixture with an older file already
 * at the path, to show that a refused export leaves it alone.
 */
#include "output/pdf_brochure.h"
#include "pdf_check.h"
#include "support/hostile_labels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "unit/presentation/test_pictures.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace parvello {
namespace {

using test::PdfCheck;
using test::runProgram;

// The jpeg flag decides the image filter expected later: DCTDecode when set, FlateDecode
// otherwise.
struct SlideSpec {
    Picture picture;
    std::string label;
    bool jpeg = false;
};

// The list is taken by value so that the pictures can be moved out of it. A refused append marks
// the test as failed but doesn't stop it, and the show then has fewer slides than specs.
Presentation makeShow(std::vector<SlideSpec> specs) {
    Presentation show;
    for (SlideSpec& spec : specs) {
        trslide record;
        record.label = spec.label;
        record.saveAsJpeg = spec.jpeg ? 1 : 0;
        EXPECT_TRUE(show.append(record, std::move(spec.picture), Picture(2, 2)).ok());
    }
    return show;
}

// Four flat quarters of distinct colours: sampled in their middles they must come back exactly
// from an indexed image, and within JPEG's error from a JPEG one.
Picture quarters(int width, int height) {
    Picture picture(width, height);
    const Rgb colours[4] = {{200, 30, 30}, {30, 160, 40}, {20, 40, 210}, {240, 200, 20}};
    // The row half counts double: in a 400 x 300 picture, pixel (300, 100) gives 0 * 2 + 1, colour
    // 1, and (100, 225) gives 1 * 2 + 0, colour 2. As x and y stay below the size, the index never
    // passes 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colours[(y * 2 / height) * 2 + x * 2 / width]);
    return picture;
}

// Uses local time, so the page header and the PDF dates must be local too. The ten characters and
// the terminator fit into the 16 bytes.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return text;
}

class PdfBrochure : public testing::Test {
protected:
    // With the options left out each slide gets a page of its own; the tests that call write(show)
    // and look at later pages depend on that.
    Status write(Presentation& show, BrochureOptions options = {}) {
        return WritePdfBrochure(show, pdf, options);
    }

    // Must stay declared before pdf, whose initializer uses it: members are initialized in the
    // order of their declaration.
    test::TempDir dir;
    std::filesystem::path pdf = dir / "brochure.pdf";
};

TEST_F(PdfBrochure, FiveSlidesOnATwoByTwoGridMakeTwoPagesOfBookmarks) {
    Presentation show = makeShow({
        {test::photoLike(800, 600), "first", true},
        {test::fewColours(400, 300), "second (b)", false},
        {test::photoLike(300, 200), "third", false},
        {test::fewColours(200, 200), "", false},
        {test::photoLike(100, 50), "   ", true},
    });
    // Comparing done with ++calls demands 1, 2, 3, 4, 5 in that order, with none skipped or
    // repeated; the count afterwards catches a callback that stops early.
    int calls = 0;
    ASSERT_TRUE(
        WritePdfBrochure(show, pdf, {2, 2, SlideScaling::FitToCell}, [&](int done, int total) {
            EXPECT_EQ(done, ++calls);
            EXPECT_EQ(total, 5);
        }).ok());
    EXPECT_EQ(calls, 5);

    const PdfCheck check(pdf);
    ASSERT_TRUE(check.checksClean());
    // In qpdf's JSON a text string starts with "u:", while PDF names keep their slash.
    EXPECT_EQ(check.info()["/Producer"].toString(), "u:Norvane");
    // PDF dates run YYYYMMDD after "D:", so the slashes go. The size check below allows just the
    // six digits of the time after that, and no time zone.
    const QString stamp = "u:D:" + QString::fromStdString(today()).remove('/');
    EXPECT_TRUE(check.info()["/CreationDate"].toString().startsWith(stamp));
    EXPECT_TRUE(check.info()["/ModDate"].toString().startsWith(stamp));
    EXPECT_EQ(check.info()["/CreationDate"].toString().size(), stamp.size() + 6); // HHMMSS

    // The outline: contents, two pages, four and one slides, with XYZ destinations at the
    // cells' top-left corners (cells at x 36 and 298, tops 62 and 427 from the page's top).
    ASSERT_EQ(check.outlines().size(), 1);
    const QJsonObject contents = check.outlines()[0].toObject();
    EXPECT_EQ(contents["title"].toString(), " Parvello Contents");
    EXPECT_FALSE(contents["open"].toBool());
    const QJsonArray pages = contents["kids"].toArray();
    ASSERT_EQ(pages.size(), 2);
    // The tops are measured from the page's bottom: 842 - 62 = 780 and 842 - 427 = 415. An empty
    // label is replaced by the slide's number counted from 0, so the fourth slide is "Slide 3",
    // whereas page titles count from 1. A label of blanks is kept as it is.
    const struct {
        int page;
        int entry;
        const char* title;
        int left;
        int top;
    } slides[] = {{0, 0, "first", 36, 780},
                  {0, 1, "second (b)", 298, 780},
                  {0, 2, "third", 36, 415},
                  {0, 3, "Slide 3", 298, 415},
                  {1, 0, "   ", 36, 780}};
    for (int p = 0; p < 2; ++p) {
        const QJsonObject page = pages[p].toObject();
        EXPECT_EQ(page["title"].toString(), QString(" Page %1").arg(p + 1));
        EXPECT_FALSE(page["open"].toBool());
        EXPECT_EQ(page["destpageposfrom1"].toInt(), p + 1);
        // A page's bookmark shows the page from its top edge.
        EXPECT_EQ(page["dest"].toArray(), (QJsonArray{page["dest"][0], "/XYZ", 0, 842, 1}));
        EXPECT_EQ(page["kids"].toArray().size(), p == 0 ? 4 : 1);
    }
    for (const auto& s : slides) {
        const QJsonObject entry = pages[s.page].toObject()["kids"].toArray()[s.entry].toObject();
        EXPECT_EQ(entry["title"].toString(), s.title);
        EXPECT_EQ(entry["destpageposfrom1"].toInt(), s.page + 1);
        // The five entries are the page, /XYZ, left, top and zoom. The page is already checked
        // through destpageposfrom1, so the comparison starts at index 1.
        const QJsonArray dest = entry["dest"].toArray();
        ASSERT_EQ(dest.size(), 5) << s.title;
        EXPECT_EQ(dest[1].toString(), "/XYZ");
        EXPECT_EQ(dest[2].toInt(), s.left) << s.title;
        EXPECT_EQ(dest[3].toInt(), s.top) << s.title;
        EXPECT_EQ(dest[4].toInt(), 1);
    }

    // Every page is A4 portrait; every slide an image object of its own, at full size, named
    // uniquely in the whole document.
    const auto pageObjects = check.pages();
    ASSERT_EQ(pageObjects.size(), 2u);
    // Gathers the images of both pages in one map: emplace refuses a name that is already there,
    // which is how a name used twice in the document shows up.
    std::map<QString, QJsonObject> images;
    for (const QJsonObject& page : pageObjects) {
        EXPECT_EQ(page["/MediaBox"].toArray(), (QJsonArray{0, 0, 596, 842}));
        // PDF allows a filter to be a single name or an array of names; both are accepted, and in
        // an array the first one counts.
        const QJsonValue filter = check.object(page["/Contents"].toString())["/Filter"];
        EXPECT_EQ(filter.isArray() ? filter.toArray()[0].toString() : filter.toString(),
                  "/FlateDecode");
        const QJsonObject fonts = page["/Resources"].toObject()["/Font"].toObject();
        ASSERT_EQ(fonts.size(), 1);
        const QJsonObject font = check.object(fonts.begin().value().toString());
        EXPECT_EQ(font["/BaseFont"].toString(), "/Helvetica-BoldOblique");
        EXPECT_EQ(font["/Encoding"].toString(), "/WinAnsiEncoding");
        EXPECT_FALSE(font.contains("/FontDescriptor")) << "a standard font is not embedded";
        for (auto& [name, image] : check.images(page))
            EXPECT_TRUE(images.emplace(name, image).second) << name.toStdString();
    }
    ASSERT_EQ(images.size(), 5u);
    // The names number the slides from 0 across pages, so /xxxx4 is on the second page. The third
    // slide has neither the JPEG flag nor few colours, and is therefore compressed without loss as
    // plain RGB.
    const struct {
        const char* name;
        const char* filter;
        bool indexed;
        int width;
        int height;
    } expected[] = {{"/xxxx0", "/DCTDecode", false, 800, 600},
                    {"/xxxx1", "/FlateDecode", true, 400, 300},
                    {"/xxxx2", "/FlateDecode", false, 300, 200},
                    {"/xxxx3", "/FlateDecode", true, 200, 200},
                    {"/xxxx4", "/DCTDecode", false, 100, 50}};
    for (const auto& e : expected) {
        const QJsonObject image = images.at(e.name);
        const QJsonValue filter = image["/Filter"];
        EXPECT_EQ(filter.isArray() ? filter.toArray()[0].toString() : filter.toString(), e.filter)
            << e.name;
        if (e.indexed) {
            const QJsonArray space = image["/ColorSpace"].toArray();
            EXPECT_EQ(space[0].toString(), "/Indexed") << e.name;
            EXPECT_EQ(space[1].toString(), "/DeviceRGB") << e.name;
            // An Indexed colour space stores its highest index, which is one less than the number
            // of colours.
            EXPECT_EQ(space[2].toInt(), 5) << e.name << " has six colours";
        } else {
            EXPECT_EQ(image["/ColorSpace"].toString(), "/DeviceRGB") << e.name;
        }
        EXPECT_EQ(image["/BitsPerComponent"].toInt(), 8);
        EXPECT_EQ(image["/Width"].toInt(), e.width) << e.name;
        EXPECT_EQ(image["/Height"].toInt(), e.height) << e.name;
    }
}

TEST_F(PdfBrochure, PagesCarryTheHeaderTheLabelsAndTheSlidesInTheirCells) {
    // If the tab in the third label were written as a blank, the caption would be the three blanks
    // searched for below.
    Presentation show = makeShow({{test::photoLike(800, 600), "first (a)", true},
                                  {test::fewColours(10, 1000), "", false},
                                  {test::fewColours(40, 30), " \t ", false}});
    // Two columns and one row put two slides on the first page and the third on a second, which
    // gives the header its "pg.  2.".
    ASSERT_TRUE(write(show, {2, 1, SlideScaling::FitToCell}).ok());
    const PdfCheck check(pdf);
    // The searches below match operators as text, so number formats count as well as positions.
    // Before cm stand the width, two zeros, the height, the left edge and the bottom edge measured
    // from the page's bottom.
    const std::string contents = check.contents();
    // The date, three blanks, "pg.", two blanks, the number and a point, ending 488 points from
    // the left edge and 12 below the top.
    EXPECT_NE(contents.find("(" + today() + "   pg.  1.) Tj"), std::string::npos);
    EXPECT_NE(contents.find("(" + today() + "   pg.  2.) Tj"), std::string::npos);
    // Cells of 249 x 707 at x 36 and 298, top 62: an 800 x 600 slide fills the width, a
    // 10 x 1000 one the height; labels sit 12 points under the cells, centred.
    EXPECT_NE(contents.find("250 0 0 188 36 332 cm\n/xxxx0 Do"), std::string::npos);
    // Slide and cell are both measured one unit larger: 708 * 11 / 1001 is 7.78, drawn 8 wide,
    // where 707 * 10 / 1000 would give 7.
    EXPECT_NE(contents.find("8 0 0 708 419 72 cm\n/xxxx1 Do"), std::string::npos);
    // The baseline is 842 - (62 + 707 + 12) = 61. Only the height is matched, because the left
    // position depends on the width of the text. Parentheses inside a PDF string are escaped with
    // a backslash.
    EXPECT_NE(contents.find(" 61 Td\n(first \\(a\\)) Tj"), std::string::npos);
    // No caption for an empty or blank label.
    EXPECT_EQ(contents.find("(   ) Tj"), std::string::npos);
    EXPECT_EQ(contents.find("() Tj"), std::string::npos);

    const std::string text = check.text();
    EXPECT_NE(text.find(today()), std::string::npos);
    EXPECT_NE(text.find("pg. 1."), std::string::npos); // the tool collapses blanks
    EXPECT_NE(text.find("first (a)"), std::string::npos);
}

TEST_F(PdfBrochure, RenderedSlidesShowTheirPixels) {
    Presentation show =
        makeShow({{quarters(400, 300), "exact", false}, {quarters(400, 300), "jpeg", true}});
    ASSERT_TRUE(write(show, {2, 1, SlideScaling::FitToCell}).ok());
    // At the default 72 dpi one point is one pixel, so layout coordinates can be used on the
    // rendered page directly.
    const Picture page = PdfCheck(pdf).render(1);
    ASSERT_EQ(page.width(), 596);
    ASSERT_EQ(page.height(), 842);
    // Both slides are drawn 250 x 188 at the tops of their cells' middles: y 321 to 508.
    const Picture slide = quarters(400, 300);
    for (const int left : {36, 298}) {
        for (const auto& [fx, fy] :
             {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
            // Samples the middle of each quarter, far from the colour edges, so that scaling from
            // 400 to 250 pixels can't mix in a neighbour. For 0.25 and 0.25 it compares slide
            // pixel (100, 75) with page pixel (98, 368) in the left cell.
            const Rgb want = slide.pixel(int(fx * 400), int(fy * 300));
            const Rgb got = page.pixel(left + int(fx * 250), 321 + int(fy * 188));
            // The left slide is stored without loss and must match exactly; the right one went
            // through JPEG.
            const int tolerance = left == 36 ? 0 : 12;
            EXPECT_LE(std::abs(got.r - want.r), tolerance) << left << " " << fx << " " << fy;
            EXPECT_LE(std::abs(got.g - want.g), tolerance) << left << " " << fx << " " << fy;
            EXPECT_LE(std::abs(got.b - want.b), tolerance) << left << " " << fx << " " << fy;
        }
    }
    // Above and beside the pictures the page stays white.
    EXPECT_EQ(page.pixel(150, 200), (Rgb{255, 255, 255}));
    // The left picture ends at 36 + 250 = 286 and the right cell starts at 298, so x 290 is in the
    // gap.
    EXPECT_EQ(page.pixel(290, 400), (Rgb{255, 255, 255}));
}

TEST_F(PdfBrochure, ExtremeSlideSizesPlaceInTheirCells) {
    Presentation show = makeShow(
        {{Picture(1, 1), "one pixel", false}, {test::fewColours(16000, 600), "wide", false}});
    // The only cell is 524 x 707. One pixel grows to a square of 525, and the wide slide becomes
    // 601 * 525 / 16001 = 19.7 points high, drawn as 20.
    ASSERT_TRUE(write(show).ok());
    const PdfCheck check(pdf);
    ASSERT_TRUE(check.checksClean());
    const std::string contents = check.contents();
    EXPECT_NE(contents.find("525 0 0 525 36 164 cm\n/xxxx0 Do"), std::string::npos);
    EXPECT_NE(contents.find("525 0 0 20 36 416 cm\n/xxxx1 Do"), std::string::npos);
    // The picture is drawn 525 points wide but stored with all its pixels.
    EXPECT_EQ(check.images(check.pages()[1])[0].second["/Width"].toInt(), 16000);
}

TEST_F(PdfBrochure, EveryLabelReadsAsTyped) {
    std::vector<SlideSpec> specs;
    for (const test::HostileLabel& label : test::hostileLabels())
        specs.push_back({test::fewColours(40, 30), label.text, false});
    Presentation show = makeShow(std::move(specs));
    ASSERT_TRUE(write(show).ok());
    const PdfCheck check(pdf);
    ASSERT_TRUE(check.checksClean());
    const std::string text = test::readableText(check.text());
    for (const test::HostileLabel& label : test::hostileLabels()) {
        // Looks for the visible start of the label's one-line form, not for the whole label.
        EXPECT_NE(text.find(test::visibleStart(label.oneLine)), std::string::npos)
            << label.name << " in\n"
            << text;
    }
    // This searches the text of the whole document, so a label with a question mark of its own
    // would fail here.
    EXPECT_EQ(text.find('?'), std::string::npos) << "a character became a question mark";
    // Labels the standard font writes keep it; the others embed parts of Unicode fonts.
    const std::string fonts = runProgram({"pdffonts", pdf.string()}).out;
    EXPECT_NE(fonts.find("Helvetica-BoldOblique"), std::string::npos) << fonts;
    // The plus sign ends the tag that PDF puts before the name of an embedded font subset.
    EXPECT_NE(fonts.find("+DejaVuSans"), std::string::npos) << fonts;
}

TEST_F(PdfBrochure, ALabelTheStandardFontWritesEmbedsNoFont) {
    // The label is UTF-8 for two accented letters that WinAnsi also has. The blank after each last
    // escape matters: a hex digit there would be read as part of the escape.
    Presentation show = makeShow({{test::fewColours(40, 30), "Caf\xC3\xA9 \xC3\xBC 5", false}});
    ASSERT_TRUE(write(show).ok());
    const PdfCheck check(pdf);
    EXPECT_NE(check.text().find("Caf\xC3\xA9 \xC3\xBC 5"), std::string::npos) << check.text();
    const std::string fonts = runProgram({"pdffonts", pdf.string()}).out;
    EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
}

TEST_F(PdfBrochure, ProportionalScalesEverySlideByTheLargest) {
    Presentation show = makeShow(
        {{test::fewColours(800, 600), "big", false}, {test::fewColours(400, 300), "half", false}});
    ASSERT_TRUE(write(show, {2, 2, SlideScaling::Proportional}).ok());
    // Cells of 249 x 341: the factor 249 / 800 makes the large slide span its cell (the
    // rectangle around the centre is always odd) and the half-size one half as large.
    const std::string contents = PdfCheck(pdf).contents();
    // The factor is 0.31125, so 600 becomes 186.75, drawn 187 high. With its top at 139 the bottom
    // edge is 842 - 139 - 187 = 516.
    EXPECT_NE(contents.find("251 0 0 187 35 516 cm\n/xxxx0 Do"), std::string::npos);
    // 400 * 0.31125 is 124.5, drawn 125 wide. The second column moves the left edge by the pitch
    // of 262, from 98 to 360.
    EXPECT_NE(contents.find("125 0 0 95 360 562 cm\n/xxxx1 Do"), std::string::npos);
}

// What a failed export leaves behind: the older brochure as it was and nothing else.
class FailedBrochure : public PdfBrochure {
protected:
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the test body runs.
    void SetUp() override { std::ofstream(pdf, std::ios::binary) << "older brochure"; }
    void expectOldFileOnly() {
        // The bytes show that the old file wasn't touched or cut short; the count of one entry
        // shows that no partly written file stays beside it.
        EXPECT_EQ(test::fileBytes(pdf),
                  (Bytes{'o', 'l', 'd', 'e', 'r', ' ', 'b', 'r', 'o', 'c', 'h', 'u', 'r', 'e'}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
};

TEST_F(FailedBrochure, NoSlidesWriteNothing) {
    Presentation empty;
    const Status status = write(empty);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "There are no slides to put in a brochure.");
    expectOldFileOnly();
}

TEST_F(FailedBrochure, AGridWithoutRoomIsRefused) {
    Presentation show = makeShow({{test::fewColours(40, 30), "a", false}});
    // Thirty rows share 731 points, a pitch of 24. A cell is 24 points shorter than its pitch, so
    // nothing is left for the picture; 29 rows would still leave one point.
    const Status status = write(show, {1, 30, SlideScaling::FitToCell});
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find("no room"), std::string::npos);
    expectOldFileOnly();
}

TEST_F(FailedBrochure, ASlideThatCannotBeReadKeepsTheOlderFile) {
    Presentation show = makeShow({{test::fewColours(40, 30), "a", false},
                                  {test::fewColours(40, 30), "b", false},
                                  {test::fewColours(40, 30), "c", false}});
    // Fails for the middle slide only and loads the others from the show, so the error arises
    // among slides that are readable. The index counts from 0, whereas the message names "Slide
    // 2".
    const SlidePictureLoader load = [&](int, int index) -> Result<Picture> {
        if (index == 1)
            return Error{"the disk went away"};
        Picture picture;
        if (Status loaded = show.loadPicture(index, picture); !loaded)
            return loaded.error();
        return picture;
    };
    // Calls the form that takes a loader, since the fixture's write() has no way to pass one.
    const Status status = WritePdfBrochure(show.slides(), load, pdf, {});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "Slide 2: the disk went away");
    expectOldFileOnly();
}

} // namespace
} // namespace parvello
