#include "editor/core/picture_files.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace parvello::test {
namespace {

Picture sample(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(
                x, y, {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 9), 90});
    return picture;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A placeable Windows Metafile of 40 x 30 at 96 units per inch: the left half red, the right
// half blue, no outlines.
std::vector<std::uint8_t> halfRedMetafile() {
    std::vector<std::uint8_t> out;
    const auto word = [&out](int v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    };
    const auto dword = [&](std::uint32_t v) {
        word(static_cast<int>(v & 0xffff));
        word(static_cast<int>(v >> 16));
    };
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
    const std::uint16_t placeable[] = {0xCDD7, 0x9AC6, 0, 0, 0, 40, 30, 96, 0, 0};
    std::uint16_t checksum = 0;
    for (std::uint16_t w : placeable) {
        word(w);
        checksum ^= w;
    }
    word(checksum);
    const std::vector<std::vector<int>> records = {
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
    };
    std::uint32_t total = 9;
    std::uint32_t largest = 0;
    for (const auto& r : records) {
        total += static_cast<std::uint32_t>(r.size()) + 2;
        largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(r.size()) + 2);
    }
    word(1);
    word(9);
    word(0x0300);
    dword(total);
    word(3);
    dword(largest);
    word(0);
    for (const auto& r : records) {
        dword(static_cast<std::uint32_t>(r.size()) + 2);
        for (int v : r)
            word(v);
    }
    return out;
}

TEST(EditorFiles, MetafileTestLooksForTheExtensionWithinTheList) {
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

    std::filesystem::copy_file(dir / "a.png", dir / "photo.xyz");
    for (const char* name : {"photo.xyz", "clip.avi", "drawing.emf", "photo.jp2"}) {
        if (!std::filesystem::exists(dir / name))
            std::ofstream(dir / name) << "data";
        const auto read = readEditorPicture(dir / name);
        ASSERT_FALSE(read.ok()) << name;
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
    EXPECT_EQ(picture->pixel(5, 15), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture->pixel(35, 15), (Rgb{0, 0, 255}));

    std::ofstream(dir / "broken.wmf") << "this is not a metafile at all";
    EXPECT_FALSE(readEditorPicture(dir / "broken.wmf").ok());
}

TEST(EditorFiles, SavesEveryWritableFormatByExtension) {
    TempDir dir;
    const Picture picture = sample(12, 7);
    for (const char* name : {"a.jpg", "a.jpeg", "a.gif", "a.tif", "a.tiff", "a.pcx", "a.png",
                             "a.bmp", "a.dib", "a.tga", "a.ppm", "a.pxm"}) {
        ASSERT_NE(saveFormatFor(name), ImageFormat::Unknown) << name;
        const Status saved = writeEditorPicture(dir / name, picture);
        ASSERT_TRUE(saved.ok()) << name << ": " << saved.error().message;
        const auto back = readPictureFile(dir / name);
        ASSERT_TRUE(back.ok()) << name;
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
    mono.setBit(0, 0, true);
    mono.setBit(1, 0, false);
    const auto bytes = [](std::string_view header, std::vector<std::uint8_t> raster) {
        std::vector<std::uint8_t> all(header.begin(), header.end());
        all.insert(all.end(), raster.begin(), raster.end());
        return all;
    };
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
        if (!c.says) {
            EXPECT_FALSE(problem) << c.name;
            continue;
        }
        ASSERT_TRUE(problem) << c.name;
        EXPECT_NE(problem->find((dir / c.name).string()), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        const auto read = readEditorPicture(dir / c.name);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().message, *problem);
    }
}

TEST(EditorFiles, RefusesUnwritableNamesAndKeepsTheOldFile) {
    TempDir dir;
    const Status unknown = writeEditorPicture(dir / "a.xyz", sample(4, 4));
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().message.find("a.xyz"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xyz"));
    EXPECT_FALSE(writeEditorPicture(dir / "missing" / "a.png", sample(4, 4)).ok());

    // Replacing a file goes through a temporary file: afterwards nothing else is left behind.
    ASSERT_TRUE(writeEditorPicture(dir / "keep.png", sample(4, 4)).ok());
    ASSERT_TRUE(writeEditorPicture(dir / "keep.png", sample(6, 6)).ok());
    EXPECT_EQ(readPictureFile(dir / "keep.png")->width(), 6);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace parvello::test
