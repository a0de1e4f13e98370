#pragma once

// A presentation kept in a working copy under a private cache folder, with pictures whose
// pixels say which picture they are, so a test can tell a right picture from a wrong one.

#include "presentation/presentation.h"
#include "presentation/working_copy.h"
#include "presentation/working_copy_folder.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace parvello::test {

// A picture whose every pixel carries the seed; seeds that are odd make black-and-white ones
// of another shape, so both pixel formats are kept.
inline Picture seededPicture(int seed) {
    if (seed % 2) {
        Picture picture(37 + seed, 21, PixelFormat::Mono1);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setBit(x, y, ((x * seed + y) % 3) == 0);
        return picture;
    }
    Picture picture(40 + seed, 30);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, {std::uint8_t(seed), std::uint8_t(x), std::uint8_t(y)});
    return picture;
}

// What a test expects of one slide.
struct ExpectedSlide {
    int seed = 0;
    trslide record;
};

inline std::vector<ExpectedSlide> expectedOf(const Presentation& presentation,
                                             const std::vector<int>& seeds) {
    std::vector<ExpectedSlide> slides;
    for (int i = 0; i < presentation.count(); ++i)
        slides.push_back({seeds.at(std::size_t(i)), presentation.slide(i)});
    return slides;
}

// Compares a restored presentation with the expected slides: fields and every picture bit.
inline void expectSlides(Presentation& restored, const std::vector<ExpectedSlide>& expected,
                         const std::string& context) {
    ASSERT_EQ(restored.count(), int(expected.size())) << context;
    for (int i = 0; i < restored.count(); ++i) {
        const trslide& got = restored.slide(i);
        const ExpectedSlide& want = expected[std::size_t(i)];
        EXPECT_TRUE(sameJournalFields(got, want.record)) << context << ", slide " << i;
        Picture picture;
        ASSERT_TRUE(restored.loadPicture(i, picture).ok()) << context;
        EXPECT_TRUE(picture == seededPicture(want.seed))
            << context << ", slide " << i << " has another picture than seed " << want.seed;
        EXPECT_EQ(got.width, picture.width());
        EXPECT_EQ(got.height, picture.height());
    }
}

class ScopedCache {
public:
    explicit ScopedCache(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            m_old = old;
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    ~ScopedCache() {
        if (m_old)
            ::setenv("XDG_CACHE_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

private:
    std::optional<std::string> m_old;
};

class WorkingCopyFixture : public testing::Test {
protected:
    std::filesystem::path root() const { return workingCopyRoot(); }

    void add(Presentation& presentation, int seed, std::string label) {
        trslide record;
        record.label = std::move(label);
        record.duration = 100 + seed;
        Picture full = seededPicture(seed);
        ASSERT_TRUE(presentation.append(record, std::move(full), Picture(4, 3)).ok());
        seeds.push_back(seed);
    }

    Result<RestoredWork> restore(const std::filesystem::path& folder) {
        AddSlideSettings settings;
        settings.thumbnailWidth = 20;
        settings.thumbnailHeight = 15;
        return RestoreWorkingCopy(folder, settings);
    }

    TempDir dir;
    ScopedCache cache{dir / "cache"};
    // The seed of each slide of the presentation under test, in order.
    std::vector<int> seeds;
};

} // namespace parvello::test
