#include "imaging/ops/convolution.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <vector>

namespace parvello {

void applyUserFilter(const Picture& src, Picture& dst, const UserFilterParams& params) {
    prepareEffectOutput(src, dst);
    const int divisor = params.divisor == 0 ? 1 : params.divisor;
    const int width = src.width();
    const int height = src.height();
    forEachRowBand(height, DefaultOpThreads, [&](int y0, int y1) {
        // Offsets of the left, middle and right neighbours, the edges repeated.
        std::vector<int> left(static_cast<std::size_t>(width)), right(left.size());
        for (int x = 0; x < width; ++x) {
            left[x] = std::max(0, x - 1) * 3;
            right[x] = std::min(width - 1, x + 1) * 3;
        }
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* rows[3] = {src.row(std::max(0, y - 1)), src.row(y),
                                           src.row(std::min(height - 1, y + 1))};
            std::uint8_t* d = dst.row(y);
            for (int x = 0; x < width; ++x) {
                const int columns[3] = {left[x], x * 3, right[x]};
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int ky = 0; ky < 3; ++ky)
                        for (int kx = 0; kx < 3; ++kx)
                            sum += params.kernel[ky * 3 + kx] * rows[ky][columns[kx] + c];
                    d[x * 3 + c] =
                        static_cast<std::uint8_t>(std::clamp(sum / divisor + params.bias, 0, 255));
                }
            }
        }
    });
}

} // namespace parvello
