/*
 * Checks how the program's arguments pick the start mode and the file to open. The cases use a
 * temporary folder holding small files, so that both a path's extension and a file's last bytes
 * can decide.
 */
#include "app/start_request.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace parvello {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(StartRequest, NoArgumentIsTheDesigner) {
    const StartRequest start = startRequestFor({});
    EXPECT_EQ(start.mode, StartMode::Designer);
    EXPECT_TRUE(start.file.empty());
}

TEST(StartRequest, PresentationsOpenInTheDesignerByExtensionOrTrailer) {
    test::TempDir dir;
    // The zero bytes are appended as a counted string because a literal converted from a char
    // pointer would end at the first of them.
    writeFile(dir / "show.bin", "anything before the trailer" + std::string(8, '\0') + "KVTRSL");
    writeFile(dir / "picture.png", "\x89PNG\r\n\x1a\n");
    writeFile(dir / "short", "SL");
    struct Case {
        std::filesystem::path file;
        StartMode mode;
    };
    for (const Case& c :
         {Case{dir / "show.bin", StartMode::DesignerWithPresentation},
          Case{dir / "missing.PVS", StartMode::DesignerWithPresentation},
          Case{dir / "picture.png", StartMode::Editor}, Case{dir / "short", StartMode::Editor},
          Case{dir / "missing.png", StartMode::Editor}}) {
        // The second argument names a presentation, yet the picture cases still start the editor,
        // so just the first one counts.
        const StartRequest start = startRequestFor({c.file.string(), "ignored.pvs"});
        EXPECT_EQ(start.mode, c.mode) << c.file;
        EXPECT_EQ(start.file, c.file);
    }
}

TEST(StartRequest, APresentationPathBecomesAbsolute) {
    const StartRequest start = startRequestFor({"shows/../a.pvs"});
    EXPECT_EQ(start.mode, StartMode::DesignerWithPresentation);
    // The ".." is resolved too: "shows/../a.pvs" becomes "a.pvs" in the current folder.
    EXPECT_EQ(start.file, std::filesystem::current_path() / "a.pvs");
}

} // namespace
} // namespace parvello
