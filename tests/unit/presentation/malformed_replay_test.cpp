// Every file kept under tests/data/presentation/malformed (fuzzer findings and hand-made damage)
// must be refused cleanly, by the index and by a full open.

#include "presentation/presentation_file.h"
#include "test_pictures.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace parvello {
namespace {

// A missing folder gives an empty list instead of an exception, because the error goes into `ec`;
// the caller has to treat an empty list as a failure. Directory order is unspecified, so sorting
// keeps the order the same between runs.
std::vector<std::filesystem::path> malformedFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder =
        std::filesystem::path(PARVELLO_TEST_DATA) / "presentation" / "malformed";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(MalformedPresentations, EveryKeptFileIsRefused) {
    const auto files = malformedFiles();
    ASSERT_FALSE(files.empty()) << "no files under tests/data/presentation/malformed";
    for (const auto& path : files) {
        const Bytes bytes = test::fileBytes(path);
        auto reader = PresentationReader::fromBytes(bytes, path.filename().string());
        // Refusal by the index is enough for a file, and the full open is tried just for those
        // whose index still reads. Whichever step refuses has to give a message.
        if (!reader.ok()) {
            EXPECT_FALSE(reader.error().message.empty()) << path;
            continue;
        }
        auto opened = OpenPresentation(*reader, AddSlideSettings{});
        ASSERT_FALSE(opened.ok()) << path << " opened";
        EXPECT_FALSE(opened.error().message.empty()) << path;
    }
}

} // namespace
} // namespace parvello
