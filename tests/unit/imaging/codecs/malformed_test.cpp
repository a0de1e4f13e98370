// Damaged and truncated files fail with a reason; they never crash, hang or decode to a
// picture that differs from the one in the whole file.

#include "patterns.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, ImageFormat> kFolders = {
    {"bmp", ImageFormat::Bmp}, {"jpeg", ImageFormat::Jpeg}, {"png", ImageFormat::Png},
    {"gif", ImageFormat::Gif}, {"tiff", ImageFormat::Tiff}, {"ico", ImageFormat::Ico},
    {"cur", ImageFormat::Cur}, {"tga", ImageFormat::Tga},   {"pnm", ImageFormat::Pnm},
    {"pcx", ImageFormat::Pcx},
};

std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

DecodeOptions smallPictures() {
    DecodeOptions options;
    options.maxPixels = 4096 * 4096;
    return options;
}

TEST(MalformedTest, EveryDamagedFileFailsWithAReason) {
    int checked = 0;
    std::set<std::string> folders;
    for (const auto& [folder, format] : kFolders) {
        const fs::path dir = codecData("malformed") / folder;
        if (!fs::exists(dir))
            continue;
        const Codec* codec = codecFor(format);
        ASSERT_NE(codec, nullptr) << folder;
        folders.insert(folder);
        for (const fs::path& file : filesUnder(dir)) {
            SCOPED_TRACE(file.string());
            const Bytes data = readData(file);
            auto picture = codec->decode(data, smallPictures());
            if (picture) {
                ADD_FAILURE() << "decoded to " << describe(*picture);
            } else {
                EXPECT_FALSE(picture.error().message.empty());
            }
            ++checked;
        }
    }
    for (const auto& [folder, format] : kFolders) {
        if (codecFor(format)) {
            EXPECT_TRUE(folders.count(folder)) << "no damaged " << folder << " files";
        }
    }
    EXPECT_GT(checked, 0);
}

// A text PGM or PPM cut inside its last number still ends in a number, only a smaller one;
// nothing in the file can tell. Returns where that number begins, or the size of the data.
std::size_t lastTextNumber(const Bytes& data) {
    if (data.size() < 2 || data[0] != 'P' || (data[1] != '2' && data[1] != '3'))
        return data.size();
    std::size_t end = data.size();
    while (end > 0 && !std::isdigit(data[end - 1]))
        --end;
    while (end > 0 && std::isdigit(data[end - 1]))
        --end;
    return end;
}

// Cuts every good fixture at many points: the result is an error or the whole picture.
TEST(MalformedTest, TruncatedFixturesFailOrDecodeWhole) {
    int checked = 0;
    for (const auto& [folder, format] : kFolders) {
        const fs::path dir = codecData(folder);
        const Codec* codec = codecFor(format);
        if (!fs::exists(dir) || !codec)
            continue;
        for (const fs::path& file : filesUnder(dir)) {
            SCOPED_TRACE(file.string());
            const Bytes data = readData(file);
            auto whole = codec->decode(data, smallPictures());
            ASSERT_TRUE(whole) << whole.error().message;
            std::set<std::size_t> cuts;
            for (std::size_t n = 0; n < std::min<std::size_t>(data.size(), 160); ++n)
                cuts.insert(n);
            for (int step = 1; step < 64; ++step)
                cuts.insert(data.size() * step / 64);
            for (std::size_t n = 1; n <= std::min<std::size_t>(data.size(), 8); ++n)
                cuts.insert(data.size() - n);
            for (std::size_t n : cuts) {
                if (n >= data.size())
                    continue;
                auto cut = codec->decode(ByteView(data).first(n), smallPictures());
                if (cut && n > lastTextNumber(data)) {
                    EXPECT_EQ(describe(*cut), describe(*whole));
                } else if (cut) {
                    EXPECT_EQ(*cut, *whole) << "cut at " << n << " of " << data.size();
                } else {
                    EXPECT_FALSE(cut.error().message.empty());
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace parvello::test
