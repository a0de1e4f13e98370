// The player as it is shipped inside every self-running presentation: what it needs from the
// system it lands on, and the self-running files the tool makes from it.

#include "presentation/presentation_reader.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace parvello {
namespace {

std::vector<std::string> sharedLibraries(const std::string& program) {
    std::vector<std::string> names;
    FILE* pipe = ::popen(("ldd '" + program + "'").c_str(), "r");
    if (!pipe)
        return names;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe)) {
        std::istringstream words(line.data());
        std::string name;
        if (words >> name)
            names.push_back(name.substr(name.rfind('/') + 1));
    }
    ::pclose(pipe);
    return names;
}

TEST(PlayerProgram, NeedsOnlyTheCLibraryAndTheDisplaysClientLibraries) {
#ifdef PARVELLO_PLAYER_SANITIZED
    GTEST_SKIP() << "a sanitizer build links its runtimes as shared libraries";
#endif
    const std::vector<std::string> libraries = sharedLibraries(PARVELLO_PLAYER);
    ASSERT_FALSE(libraries.empty());
    // The C library family, and xcb with the two libraries it brings (X authorisation, and
    // libbsd/libmd below libXdmcp). No Qt, no codec, no C++ runtime.
    const std::vector<std::string> allowed = {
        "linux-vdso.so.1", "ld-linux-x86-64.so.2", "libc.so.6",   "libm.so.6",
        "libpthread.so.0", "libdl.so.2",           "librt.so.1",  "libxcb.so.1",
        "libXau.so.6",     "libXdmcp.so.6",        "libbsd.so.0", "libmd.so.0",
    };
    bool sawXcb = false;
    for (const std::string& library : libraries) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), library), allowed.end()) << library;
        sawXcb = sawXcb || library == "libxcb.so.1";
    }
    EXPECT_TRUE(sawXcb);
}

TEST(PlayerProgram, StaysSmall) {
#ifdef PARVELLO_PLAYER_SANITIZED
    GTEST_SKIP() << "a sanitizer build carries its checks and symbols";
#endif
    // Every self-running presentation carries the player.
    EXPECT_LE(std::filesystem::file_size(PARVELLO_PLAYER), 3u * 1024 * 1024);
}

TEST(PlayerProgram, TheToolMakesARunnableCopyOfThePlayerBesideIt) {
    EXPECT_EQ(std::filesystem::path(PARVELLO_PLAYER).parent_path(),
              std::filesystem::path(PARVELLO_TOOL).parent_path());
    test::TempDir dir;
    ASSERT_TRUE(writePictureFile(dir / "p.png", test::fewColours(30, 20)).ok());
    // A umask that lets the group write still gives a program only its owner may change.
    const mode_t mask = ::umask(002);
    const std::string command = std::string(PARVELLO_TOOL) + " make '" +
                                (dir / "show.exe").string() + "' '" + (dir / "p.png").string() +
                                "'";
    const int status = std::system(command.c_str());
    ::umask(mask);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const Bytes player = test::fileBytes(PARVELLO_PLAYER);
    const Bytes show = test::fileBytes(dir / "show.exe");
    ASSERT_GT(show.size(), player.size());
    EXPECT_TRUE(std::equal(player.begin(), player.end(), show.begin()));
    auto index = ReadPresentationIndex(dir / "show.exe");
    ASSERT_TRUE(index.ok()) << index.error().message;
    EXPECT_EQ(index->start, static_cast<std::int64_t>(player.size()));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "show.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

} // namespace
} // namespace parvello
