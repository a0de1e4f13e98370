/*
 * Checks that forEachRowBand puts each row into exactly one band from y0 up to but not including
 * y1, by counting the visits to each row in atomics, which bands on different threads may raise at
 * once.
 */
#include "imaging/ops/parallel_rows.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace parvello {
namespace {

TEST(ParallelRowsTest, EveryRowOnceWhateverTheSplit) {
    struct Case {
        int height, threads, minRows;
    };
    const Case cases[] = {{0, 2, 64},    {1, 2, 64}, {63, 2, 64}, {128, 2, 64}, {1081, 2, 64},
                          {1081, 8, 16}, {3, 3, 1},  {5, 1, 1},   {7, 0, 1},    {100, -4, 1}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(c.height));
        std::atomic<int> bands = 0;
        forEachRowBand(
            c.height, c.threads,
            [&](int y0, int y1) {
                ++bands;
                for (int y = y0; y < y1; ++y)
                    ++visits[y];
            },
            c.minRows);
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(visits[y], 1) << c.height << " rows, row " << y;
        // A thread count of zero or less is held to one band, as in {7, 0, 1}.
        EXPECT_LE(bands, std::max(1, c.threads)) << c.height;
    }
}

} // namespace
} // namespace parvello
