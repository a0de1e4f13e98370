// The store that keeps slide pictures on disk: where its file lives and how it uses the space.

#include "presentation/picture_store.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {
namespace {

namespace fs = std::filesystem;

// 100 × 100 pixels of 24-bit colour: 30,000 bytes in the store.
constexpr std::uint64_t PictureBytes = 100 * 100 * 3;

Picture picture(std::uint8_t seed) {
    Picture result(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            result.setPixel(x, y, {seed, std::uint8_t(x), std::uint8_t(y)});
    return result;
}

// The seed of a stored picture, read back from the file rather than the cache.
int seedAt(const PictureStore& store, int index) {
    Picture out;
    EXPECT_TRUE(store.load(index, out).ok());
    return out.isNull() ? -1 : out.pixel(3, 7).r;
}

// Sets an environment variable for one test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Open files of this process whose path lies in the folder (deleted ones included).
int openFilesIn(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.string().starts_with(folder.string() + "/"))
            ++count;
    }
    return count;
}

class PictureStoreTest : public testing::Test {
protected:
    test::TempDir dir;
    ScopedEnvironment cache{"XDG_CACHE_HOME", (dir / "cache").string()};
};

TEST_F(PictureStoreTest, TheFileLivesUnlinkedInTheUsersCacheFolder) {
    EXPECT_EQ(pictureStoreFolder(), dir / "cache" / "parvello");
    {
        const ScopedEnvironment relative("XDG_CACHE_HOME", "relative/cache");
        const ScopedEnvironment home("HOME", (dir / "home").string());
        EXPECT_EQ(pictureStoreFolder(), dir / "home" / ".cache" / "parvello");
    }

    PictureStore store;
    ASSERT_TRUE(store.append(picture(1)).ok());
    EXPECT_EQ(store.folder(), dir / "cache" / "parvello");
    struct stat info {};
    ASSERT_EQ(::stat(store.folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(store.folder())) << "no name for others to find";
    EXPECT_EQ(openFilesIn(store.folder()), 1);
}

TEST_F(PictureStoreTest, DeletedAndReplacedPicturesLeaveRoomForNewOnes) {
    PictureStore store;
    for (std::uint8_t seed : {1, 2, 3})
        ASSERT_TRUE(store.append(picture(seed)).ok());
    EXPECT_EQ(store.fileSize(), 3 * PictureBytes);

    store.remove(1);
    ASSERT_TRUE(store.append(picture(4)).ok());
    EXPECT_EQ(store.fileSize(), 3 * PictureBytes) << "the new picture went into the gap";

    // The replaced picture's space is free once its successor is safely stored.
    ASSERT_TRUE(store.replace(0, picture(5)).ok());
    EXPECT_EQ(store.fileSize(), 4 * PictureBytes);
    ASSERT_TRUE(store.append(picture(6)).ok());
    EXPECT_EQ(store.fileSize(), 4 * PictureBytes);

    // Every picture reads back as itself, in list order.
    const int expected[] = {5, 3, 4, 6};
    ASSERT_EQ(store.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seedAt(store, i), expected[i]) << i;

    // Gaps next to each other make room for a larger picture.
    store.remove(1); // 3
    store.remove(1); // 4, next to 3
    Picture twice(200, 100);
    twice.fill({9, 9, 9});
    ASSERT_TRUE(store.append(std::move(twice)).ok());
    EXPECT_EQ(store.fileSize(), 4 * PictureBytes);
    EXPECT_EQ(seedAt(store, 0), 5);
    EXPECT_EQ(seedAt(store, 1), 6);
    EXPECT_EQ(seedAt(store, 2), 9);
}

TEST_F(PictureStoreTest, AGapAtTheEndShortensTheFile) {
    PictureStore store;
    for (std::uint8_t seed : {1, 2, 3})
        ASSERT_TRUE(store.append(picture(seed)).ok());
    store.remove(1);
    store.remove(1);
    EXPECT_EQ(store.fileSize(), PictureBytes);
    EXPECT_EQ(seedAt(store, 0), 1);
}

} // namespace
} // namespace parvello
