#pragma once

// Splitting row work over threads for operations whose rows are independent.

#include <functional>

namespace parvello {

inline constexpr int DefaultOpThreads = 2;

// Calls work(y0, y1) on disjoint bands that together cover rows [0, height). Small jobs (below
// `minRowsPerThread` rows per band) stay on the calling thread, where a second thread would cost
// more than it saves. When no thread can be started the calling thread does every band itself.
void forEachRowBand(int height, int threads, const std::function<void(int, int)>& work,
                    int minRowsPerThread = 64);

} // namespace parvello
