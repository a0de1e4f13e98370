#include "imaging/ops/convolution.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>

namespace parvello {

void applyUserFilter(const Picture& src, Picture& dst, const UserFilterParams& params) {
    if (!effectApplies(src, dst))
        return;
    prepareEffectOutput(src, dst);
    const int divisor = params.divisor == 0 ? 1 : params.divisor;
    const int width = src.width();
    const int height = src.height();
    const auto& k = params.kernel;
    // A divisor of 1, the usual one, is known to the compiler, which then vectorises the rows.
    const auto filterRows = [&](auto divide) {
        forEachRowBand(height, DefaultOpThreads, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* up = src.row(std::max(0, y - 1));
                const std::uint8_t* mid = src.row(y);
                const std::uint8_t* down = src.row(std::min(height - 1, y + 1));
                std::uint8_t* d = dst.row(y);
                // The byte i of the pixel at column x, with neighbours `left` and `right` bytes
                // away.
                const auto filter = [&](int i, int left, int right) {
                    const int sum = k[0] * up[i - left] + k[1] * up[i] + k[2] * up[i + right] +
                                    k[3] * mid[i - left] + k[4] * mid[i] + k[5] * mid[i + right] +
                                    k[6] * down[i - left] + k[7] * down[i] + k[8] * down[i + right];
                    d[i] = static_cast<std::uint8_t>(std::clamp(divide(sum) + params.bias, 0, 255));
                };
                const int bytes = width * 3;
                if (width == 1) {
                    for (int i = 0; i < 3; ++i)
                        filter(i, 0, 0);
                    continue;
                }
                for (int i = 0; i < 3; ++i) {
                    filter(i, 0, 3);             // the first pixel repeats itself on the left
                    filter(bytes - 3 + i, 3, 0); // the last one on the right
                }
                for (int i = 3; i < bytes - 3; ++i)
                    filter(i, 3, 3);
            }
        });
    };
    if (divisor == 1)
        filterRows([](int sum) { return sum; });
    else
        filterRows([divisor](int sum) { return sum / divisor; });
}

} // namespace parvello
