/*
 * Cuts the rows into contiguous bands, hands those after the first to helper threads, works the
 * first on the calling thread and joins the helpers before it returns.
 */
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace parvello {

void forEachRowBand(int height, int threads, const std::function<void(int, int)>& work,
                    int minRowsPerThread) {
    if (height <= 0)
        return;
    // Integer division rounds down: 100 rows at 64 per band stay one band, while 200 rows with 8
    // threads allowed make three, starting at rows 0, 66 and 133.
    const int count = std::clamp(height / std::max(1, minRowsPerThread), 1, std::max(1, threads));
    const auto rowAt = [&](int part) {
        return static_cast<int>(static_cast<long long>(height) * part / count);
    };
    std::vector<std::thread> helpers;
    int part = 1;
    try {
        for (; part < count; ++part)
            helpers.emplace_back(work, rowAt(part), rowAt(part + 1));
    } catch (const std::system_error&) {
        // A failed start leaves `part` at the band that got no thread, so no band is skipped or
        // done twice.
        for (; part < count; ++part)
            work(rowAt(part), rowAt(part + 1));
    }
    work(0, rowAt(1));
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace parvello
