/*
 * Checks how the editor recognises, reads and writes picture files, down to exact bytes and the
 * wording of errors. Helpers build sample pictures and small Windows Metafiles in memory; the
 * tests put them into a temporary folder of their own, pass the paths to the editor's functions
 * and compare what comes back. One test instead compares the program's desktop entry with what the
 * editor can open. Lossy formats are compared by size or by nearly equal colours, lossless ones
 * exactly.
 */
#include "editor/core/picture_files.h"
#include "imaging/codecs/exif.h"
#include "support/exif_photo.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace parvello::test {
namespace {

Picture sample(int width, int height) {
    // Red rises by 9 with each column and green by 9 with each row, so neighbours differ clearly.
    // Values wrap past column or row 28 (28 * 9 = 252).
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(
                x, y, {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 9), 90});
    return picture;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A placeable Windows Metafile of 40 x 30 at 96 units per inch with these records (function
// and parameters, in words).
std::vector<std::uint8_t> metafile(const std::vector<std::vector<int>>& records) {
    std::vector<std::uint8_t> out;
    // Metafiles store the low byte first: 0x020B goes out as 0B 02.
    const auto word = [&out](int v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    };
    // The low word goes first, in keeping with the byte order inside each word.
    const auto dword = [&](std::uint32_t v) {
        word(static_cast<int>(v & 0xffff));
        word(static_cast<int>(v >> 16));
    };
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
    const std::uint16_t placeable[] = {0xCDD7, 0x9AC6, 0, 0, 0, 40, 30, 96, 0, 0};
    // The checksum is the exclusive or of the ten words before it. For these values that gives
    // 0x5747, so changing the bounds or the units changes it too.
    std::uint16_t checksum = 0;
    for (std::uint16_t w : placeable) {
        word(w);
        checksum ^= w;
    }
    word(checksum);
    // Sizes are counted in 16-bit words, not bytes. The total starts with the 9 words of the
    // header written below; the placeable header in front is not part of it.
    std::uint32_t total = 9;
    std::uint32_t largest = 0;
    int objects = 0;
    for (const auto& r : records) {
        // Two words are added for the record's own size field: SetWindowOrg with its two
        // parameters has 3 words here and takes 5 in the file.
        total += static_cast<std::uint32_t>(r.size()) + 2;
        largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(r.size()) + 2);
        // Counts the records that create a pen or a brush, because the header must announce how
        // many objects the drawing holds at once. Nothing is ever deleted here, so that is simply
        // the number created: 3 for each of the drawings below.
        objects += r[0] == 0x02FA || r[0] == 0x02FC ? 1 : 0;
    }
    // The standard header: type, its own length of 9 words, version, total size, number of
    // objects, largest record and an unused word. The fields have to stay in this order.
    word(1);
    word(9);
    word(0x0300);
    dword(total);
    word(objects);
    dword(largest);
    word(0);
    for (const auto& r : records) {
        // The size field counts itself and the function word as well as the parameters, so a
        // reader can step from one record to the next.
        dword(static_cast<std::uint32_t>(r.size()) + 2);
        for (int v : r)
            word(v);
    }
    return out;
}

// The left half red, the right half blue, no outlines.
std::vector<std::uint8_t> halfRedMetafile() {
    // The window is 40 x 30, the same as the bounds in the placeable header, so drawing units
    // match pixels one to one. Created objects take the lowest free slot, here 0, 1 and 2 in order
    // of creation, and the SelectObject numbers depend on that order.
    return metafile({
        {0x020B, 0, 0},                 // SetWindowOrg y, x
        {0x020C, 30, 40},               // SetWindowExt height, width
        {0x02FA, 5, 0, 0, 0, 0},        // CreatePenIndirect: PS_NULL
        {0x012D, 0},                    // SelectObject 0
        {0x02FC, 0, 0x00FF, 0x0000, 0}, // CreateBrushIndirect: solid red (0x000000FF)
        {0x012D, 1},                    // SelectObject 1
        {0x041B, 30, 20, 0, 0},         // Rectangle bottom, right, top, left
        {0x02FC, 0, 0x0000, 0x00FF, 0}, // CreateBrushIndirect: solid blue (0x00FF0000)
        {0x012D, 2},                    // SelectObject 2
        {0x041B, 30, 40, 0, 20},        // Rectangle
        {0x0000},                       // end of file
    });
}

// Filled shapes outlined in black: a green ellipse on the left; on the right a red rectangle
// above a red pie (the upper right quarter of its ellipse) and a red chord (the lower half).
std::vector<std::uint8_t> filledShapesMetafile() {
    // Parameters are stored in the reverse order of the drawing call. Pie and chord share the box
    // from (21, 16) to (39, 29), and their arcs run anticlockwise from start to end: the pie from
    // the right (39, 22) to the top (30, 16), the chord from the left (21, 23) through the bottom
    // to the right (39, 23). Swapping start and end would fill the opposite part.
    return metafile({
        {0x020B, 0, 0},
        {0x020C, 30, 40},
        {0x02FA, 0, 1, 0, 0, 0}, // CreatePenIndirect: solid black, one unit wide
        {0x012D, 0},
        {0x02FC, 0, 0xC000, 0x0000, 0}, // CreateBrushIndirect: solid green (0x0000C000)
        {0x012D, 1},
        {0x0418, 28, 19, 2, 1},         // Ellipse bottom, right, top, left
        {0x02FC, 0, 0x00FF, 0x0000, 0}, // CreateBrushIndirect: solid red
        {0x012D, 2},
        {0x041B, 14, 39, 1, 21},                  // Rectangle
        {0x081A, 16, 30, 22, 39, 29, 39, 16, 21}, // Pie: end y, x, start y, x, bounds b, r, t, l
        {0x0830, 23, 39, 23, 21, 29, 39, 16, 21}, // Chord
        {0x0000},
    });
}

TEST(EditorFiles, MetafileTestLooksForTheExtensionWithinTheList) {
    // A piece of a known extension is enough, in either case: ".E" and even a lone dot pass. A
    // name without a dot does not, nor does ".wmff", which is longer than the extension it begins
    // with.
    const struct {
        const char* name;
        bool metafile;
    } cases[] = {
        {"photo.wmf", true}, {"photo.EMF", true}, {"photo.WM", true},   {"photo.E", true},
        {"photo.", true},    {"photo", false},    {"photo.png", false}, {"photo.wmff", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passesMetafileTest(c.name), c.metafile) << c.name;
}

TEST(EditorFiles, RecognisesPicturesByContent) {
    TempDir dir;
    ASSERT_TRUE(writePictureFile(dir / "a.jpg", sample(8, 8)).ok());
    std::filesystem::copy_file(dir / "a.jpg", dir / "photo.xyz");
    std::ofstream(dir / "notes.png") << "just some words";
    EXPECT_TRUE(isRecognisedPicture(dir / "a.jpg"));
    EXPECT_TRUE(isRecognisedPicture(dir / "photo.xyz"));
    EXPECT_FALSE(isRecognisedPicture(dir / "notes.png"));
    EXPECT_FALSE(isRecognisedPicture(dir / "missing.png"));
    // For a metafile the name alone decides: this file does not exist and still counts as
    // recognised.
    EXPECT_TRUE(isRecognisedPicture(dir / "missing.wmf"));
}

TEST(EditorFiles, ReadsByExtensionAndSaysWhatItCannotRead) {
    TempDir dir;
    ASSERT_TRUE(writePictureFile(dir / "a.png", sample(8, 6)).ok());
    auto png = readEditorPicture(dir / "a.png");
    ASSERT_TRUE(png.ok()) << png.error().message;
    EXPECT_EQ(*png, sample(8, 6));
    // The content decides between formats the program knows.
    std::filesystem::copy_file(dir / "a.png", dir / "b.jpg");
    EXPECT_TRUE(readEditorPicture(dir / "b.jpg").ok());

    // This file holds a good PNG, yet it is refused for its unknown extension, although
    // isRecognisedPicture() accepts such a file by content.
    std::filesystem::copy_file(dir / "a.png", dir / "photo.xyz");
    for (const char* name : {"photo.xyz", "clip.avi", "drawing.emf", "photo.jp2"}) {
        // The other names get a few bytes of text, so that reading them does not fail merely
        // because the file is missing.
        if (!std::filesystem::exists(dir / name))
            std::ofstream(dir / name) << "data";
        const auto read = readEditorPicture(dir / name);
        ASSERT_FALSE(read.ok()) << name;
        // Each message has to name the file; the one for the video must also say what kind of file
        // it is.
        EXPECT_NE(read.error().message.find(name), std::string::npos) << read.error().message;
    }
    EXPECT_NE(readEditorPicture(dir / "clip.avi").error().message.find("video"), std::string::npos);
}

TEST(EditorFiles, DrawsWindowsMetafiles) {
    TempDir dir;
    writeBytes(dir / "half.wmf", halfRedMetafile());
    auto picture = readEditorPicture(dir / "half.wmf");
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->width(), 40);
    EXPECT_EQ(picture->height(), 30);
    // The colours meet at x = 20, so one point is taken well inside each half.
    EXPECT_EQ(picture->pixel(5, 15), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(35, 15), (Rgb{0, 0, 255}));

    // The extension lets this file through the name test, so it is the reading itself that has to
    // fail.
    std::ofstream(dir / "broken.wmf") << "this is not a metafile at all";
    EXPECT_FALSE(readEditorPicture(dir / "broken.wmf").ok());
}

TEST(EditorFiles, MetafileShapesAreFilled) {
    TempDir dir;
    writeBytes(dir / "shapes.wmf", filledShapesMetafile());
    auto picture = readEditorPicture(dir / "shapes.wmf");
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    ASSERT_EQ(picture->width(), 40);
    // The brush colour 0x0000C000 has 0xC0 = 192 in its green byte.
    const Rgb green{0, 192, 0};
    const Rgb red{255, 0, 0};
    const Rgb white{255, 255, 255};
    // The white points tell the shapes apart from cruder ones. (1, 1) would be covered if the
    // ellipse were drawn as its box, and (25, 19) lies inside the pie's ellipse but left of its
    // quarter and above the chord, so it would be red if the whole ellipse were filled.
    const struct {
        int x, y;
        Rgb colour;
        const char* where;
    } points[] = {
        {10, 15, green, "inside the ellipse"}, {5, 8, green, "inside the ellipse, near its edge"},
        {1, 1, white, "outside the ellipse"},  {30, 7, red, "inside the rectangle"},
        {34, 19, red, "inside the pie"},       {30, 27, red, "inside the chord"},
        {25, 19, white, "beside the pie"},
    };
    for (const auto& p : points)
        EXPECT_EQ(picture->pixel(p.x, p.y), p.colour) << p.where;
}

// The desktop entry offers the program for these types and starts it with one file each time,
// the one file it opens: every type it names must open in the editor, and every picture type
// the editor opens must be named.
TEST(EditorFiles, TheDesktopEntryOffersWhatTheEditorOpens) {
    std::ifstream in(PARVELLO_TEST_DATA "/../../data/io.github.parvello.Parvello.desktop");
    ASSERT_TRUE(in) << "the desktop entry is missing";
    std::string exec;
    std::string types;
    for (std::string line; std::getline(in, line);) {
        // Action groups have Exec lines of their own, which would overwrite the one of the main
        // entry.
        if (line.starts_with("[Desktop Action"))
            break;
        if (line.starts_with("Exec="))
            exec = line.substr(5);
        if (line.starts_with("MimeType="))
            types = line.substr(9);
    }
    EXPECT_TRUE(exec.ends_with(" %f")) << exec << ": the program opens the first file it is given";

    TempDir dir;
    const std::string fixtures = PARVELLO_TEST_DATA "/codecs/";
    // Writes a small picture in the given format and returns its path, so the table below can
    // create its files while it is being filled.
    const auto encoded = [&](const char* name, ImageFormat format) {
        EXPECT_TRUE(writeFileAtomically(dir / name, *encodePicture(sample(9, 7), format)).ok());
        return dir / name;
    };
    writeBytes(dir / "a.wmf", halfRedMetafile());
    // Used in both directions: each type the entry names is looked up here and its file opened,
    // and afterwards each type here must have been named. A newly supported type therefore needs a
    // line here and one in the entry.
    const std::map<std::string, std::filesystem::path> samples = {
        {"image/bmp", encoded("a.bmp", ImageFormat::Bmp)},
        {"image/jpeg", encoded("a.jpg", ImageFormat::Jpeg)},
        {"image/png", encoded("a.png", ImageFormat::Png)},
        {"image/gif", encoded("a.gif", ImageFormat::Gif)},
        {"image/tiff", encoded("a.tif", ImageFormat::Tiff)},
        {"image/vnd.zbrush.pcx", encoded("a.pcx", ImageFormat::Pcx)},
        {"image/x-tga", encoded("a.tga", ImageFormat::Tga)},
        {"image/wmf", dir / "a.wmf"},
        {"image/vnd.microsoft.icon", fixtures + "ico/rgb.ico"},
        {"image/x-win-bitmap", fixtures + "cur/rgb.cur"},
        {"image/x-portable-anymap", encoded("a.pnm", ImageFormat::Pnm)},
        {"image/x-portable-bitmap", fixtures + "pnm/raw.pbm"},
        {"image/x-portable-graymap", fixtures + "pnm/raw.pgm"},
        {"image/x-portable-pixmap", fixtures + "pnm/raw.ppm"},
    };
    std::map<std::string, bool> named;
    std::istringstream list(types);
    for (std::string type; std::getline(list, type, ';');) {
        // The presentation type belongs to the program but is not a picture, so it has no sample
        // to open.
        if (type.empty() || type == "application/x-parvello-presentation")
            continue;
        named[type] = true;
        const auto sample = samples.find(type);
        // Leaving this round early keeps the end iterator from being dereferenced below, and the
        // remaining types are still checked.
        if (sample == samples.end()) {
            ADD_FAILURE() << "the entry offers " << type << ", which the editor does not open";
            continue;
        }
        const auto read = readEditorPicture(sample->second);
        EXPECT_TRUE(read.ok()) << type << ": " << read.error().message;
    }
    for (const auto& [type, file] : samples)
        EXPECT_TRUE(named.contains(type)) << "the entry does not offer " << type;
}

TEST(EditorFiles, PhotosOpenUprightAndSaveWithTheirExif) {
    TempDir dir;
    // Orientation 6 means the stored 40 x 30 photo has to be turned by a quarter, so it opens as
    // 30 x 40.
    writeBytes(dir / "phone.jpg", exifPhoto(40, 30, 6));
    auto picture = readEditorPicture(dir / "phone.jpg");
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->width(), 30);
    EXPECT_EQ(picture->height(), 40);
    // JPEG changes colours slightly, so the corner is compared with near() rather than for
    // equality.
    EXPECT_TRUE(near(cornerColours(*picture)[0], QuadrantColours[UprightCorners[6][0]]));

    const Bytes exif = readJpegExif(dir / "phone.jpg");
    EXPECT_EQ(exifOrientation(exif), Orientation::RightTop);
    // The Exif handed over still says RightTop, while the pixels are already upright. Writing has
    // to reset the orientation to TopLeft and keep the rest, such as the camera's name, or readers
    // would turn the photo again.
    ASSERT_TRUE(writeEditorPicture(dir / "saved.jpg", *picture, exif).ok());
    const Bytes kept = readJpegExif(dir / "saved.jpg");
    ASSERT_FALSE(kept.empty()) << "the camera's Exif is lost";
    EXPECT_EQ(exifOrientation(kept), Orientation::TopLeft);
    EXPECT_NE(std::string(kept.begin(), kept.end()).find("Cam"), std::string::npos);
    // Read again, the saved photo is not turned a second time.
    auto again = readEditorPicture(dir / "saved.jpg");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->width(), 30);
    EXPECT_EQ(again->height(), 40);
    EXPECT_TRUE(near(cornerColours(*again)[0], QuadrantColours[UprightCorners[6][0]]));
    // Other formats carry no Exif.
    ASSERT_TRUE(writeEditorPicture(dir / "saved.png", *picture, exif).ok());
    EXPECT_TRUE(readJpegExif(dir / "saved.png").empty());
}

TEST(EditorFiles, SavesEveryWritableFormatByExtension) {
    TempDir dir;
    const Picture picture = sample(12, 7);
    for (const char* name : {"a.jpg", "a.jpeg", "a.gif", "a.tif", "a.tiff", "a.pcx", "a.png",
                             "a.bmp", "a.dib", "a.tga", "a.ppm", "a.pxm"}) {
        // Checking the name first separates an extension that is not known from a format that
        // fails to write.
        ASSERT_NE(saveFormatFor(name), ImageFormat::Unknown) << name;
        const Status saved = writeEditorPicture(dir / name, picture);
        ASSERT_TRUE(saved.ok()) << name << ": " << saved.error().message;
        const auto back = readPictureFile(dir / name);
        ASSERT_TRUE(back.ok()) << name;
        // Only the size is compared for all names, since some of these formats lose colour detail;
        // the PNG is compared pixel by pixel after the loop.
        EXPECT_EQ(back->width(), 12) << name;
        EXPECT_EQ(back->height(), 7) << name;
    }
    EXPECT_EQ(*readPictureFile(dir / "a.png"), picture);
}

TEST(EditorFiles, NetpbmNamesGetTheKindTheirExtensionPromises) {
    TempDir dir;
    // Mid grey (luminance 128) on the left, dark purple (luminance 33) on the right.
    Picture colour(2, 1);
    colour.setPixel(0, 0, {128, 128, 128});
    colour.setPixel(1, 0, {100, 0, 150});
    Picture mono(2, 1, PixelFormat::Mono1);
    // A set bit is white: the grey map below gets 255 for this pixel and 0 for the next.
    mono.setBit(0, 0, true);
    mono.setBit(1, 0, false);
    // Joins a text header and raw pixel bytes into the whole expected file, so the spacing of the
    // header is checked too.
    const auto bytes = [](std::string_view header, std::vector<std::uint8_t> raster) {
        std::vector<std::uint8_t> all(header.begin(), header.end());
        all.insert(all.end(), raster.begin(), raster.end());
        return all;
    };
    // In the bitmaps the two pixels sit in the top bits: white 0, black 1, then padding, which
    // makes 01000000 or 0x40. A .pxm name promises no kind, so the picture decides: P6 for the
    // colour one, P4 for the black and white one. The pictures are held by reference and must
    // outlive the table.
    const struct {
        const char* name;
        const Picture& picture;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"colour.pgm", colour, bytes("P5\n2 1\n255\n", {128, 33})},
        {"colour.pbm", colour, bytes("P4\n2 1\n", {0x40})}, // 1 is black in a PBM
        {"colour.ppm", colour, bytes("P6\n2 1\n255\n", {128, 128, 128, 100, 0, 150})},
        {"colour.pxm", colour, bytes("P6\n2 1\n255\n", {128, 128, 128, 100, 0, 150})},
        {"mono.pgm", mono, bytes("P5\n2 1\n255\n", {255, 0})},
        {"mono.pbm", mono, bytes("P4\n2 1\n", {0x40})},
        {"mono.ppm", mono, bytes("P6\n2 1\n255\n", {255, 255, 255, 0, 0, 0})},
        {"mono.pxm", mono, bytes("P4\n2 1\n", {0x40})},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeEditorPicture(dir / c.name, c.picture).ok()) << c.name;
        const auto written = readFileBytes(dir / c.name);
        ASSERT_TRUE(written.ok()) << c.name;
        EXPECT_EQ(*written, c.expected) << c.name;
    }
}

TEST(EditorFiles, SaysWhyAFileCannotBeOpened) {
    TempDir dir;
    std::filesystem::create_directory(dir / "pictures.png");
    std::ofstream(dir / "locked.png") << "x";
    std::filesystem::permissions(dir / "locked.png", std::filesystem::perms::none);
    // The link's target is never created, so the link exists but leads nowhere and must be
    // reported like a missing file.
    std::filesystem::create_symlink(dir / "gone.png", dir / "dangling.png");
    ASSERT_TRUE(writePictureFile(dir / "fine.png", sample(4, 4)).ok());
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        const char* says; // nothing when the file opens
    } cases[] = {
        {"missing.png", "there is no such file"},
        {"dangling.png", "there is no such file"},
        {"pictures.png", "it is a folder, not a picture file"},
        // Root reads every file.
        {"locked.png", root ? nullptr : "you have no permission to read it"},
        {"fine.png", nullptr},
    };
    for (const auto& c : cases) {
        const auto problem = whyNotOpenable(dir / c.name);
        // A null text stands for a file that opens, for which there must be no problem to report.
        if (!c.says) {
            EXPECT_FALSE(problem) << c.name;
            continue;
        }
        ASSERT_TRUE(problem) << c.name;
        EXPECT_NE(problem->find((dir / c.name).string()), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        const auto read = readEditorPicture(dir / c.name);
        ASSERT_FALSE(read.ok()) << c.name;
        // Reading must fail with exactly the text of whyNotOpenable(), so the user sees the same
        // reason whichever of the two is asked.
        EXPECT_EQ(read.error().message, *problem);
    }
}

TEST(EditorFiles, RefusesUnwritableNamesAndKeepsTheOldFile) {
    TempDir dir;
    const Status unknown = writeEditorPicture(dir / "a.xyz", sample(4, 4));
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().message.find("a.xyz"), std::string::npos);
    // The name is refused without leaving an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xyz"));
    EXPECT_FALSE(writeEditorPicture(dir / "missing" / "a.png", sample(4, 4)).ok());

    // Replacing a file goes through a temporary file: afterwards nothing else is left behind.
    ASSERT_TRUE(writeEditorPicture(dir / "keep.png", sample(4, 4)).ok());
    ASSERT_TRUE(writeEditorPicture(dir / "keep.png", sample(6, 6)).ok());
    EXPECT_EQ(readPictureFile(dir / "keep.png")->width(), 6);
    int files = 0;
    // The refused and failed writes above used the same folder, so the count of one covers their
    // leftovers as well.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace parvello::test
