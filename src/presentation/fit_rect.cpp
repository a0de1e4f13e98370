#include "presentation/fit_rect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace parvello {

namespace {

// Sizes stored in presentation files were computed on the x87 unit: the scaled side is formed in
// 80-bit extended precision and rounded up from there. long double is that format here.
static_assert(std::numeric_limits<long double>::digits == 64,
              "FitRect needs the x87 80-bit extended format for long double");

Status checkSize(std::int64_t width, std::int64_t height) {
    if (width == 0 && height == 0)
        return Error{"Invalid floating point operation"};
    if (width == 0 || height == 0)
        return Error{"Floating point division by zero"};
    return {};
}

// The quotient is rounded twice, to extended precision and then to a double, as the x87 unit
// does when it stores it; for a few size pairs (1 x 2731, for one) this differs from a single
// rounding to a double and changes the fitted size.
double ratio(std::int64_t width, std::int64_t height) {
    return static_cast<double>(static_cast<long double>(width) / static_cast<long double>(height));
}

// Trunc, plus one when a fraction remains; the value is positive here.
std::int64_t roundUp(long double value) {
    const long double whole = std::trunc(value);
    return static_cast<std::int64_t>(whole) + (value - whole > 0 ? 1 : 0);
}

bool fitsEdge(std::int64_t edge) {
    return edge >= std::numeric_limits<std::int32_t>::min() &&
           edge <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

Result<Rect> FitRect(const Rect& destination, const Rect& source, Centre centre) {
    const std::int64_t sw = std::llabs(std::int64_t{source.Right} - source.Left + 1);
    const std::int64_t sh = std::llabs(std::int64_t{source.Bottom} - source.Top + 1);
    const std::int64_t dw = std::llabs(std::int64_t{destination.Right} - destination.Left + 1);
    const std::int64_t dh = std::llabs(std::int64_t{destination.Bottom} - destination.Top + 1);
    // A zero width with a non-zero height gives a ratio of 0 rather than a fault, but the scaled
    // picture would be empty or the later division would fail, so it is refused the same way.
    if (Status status = checkSize(sw, sh); !status)
        return status.error();
    if (Status status = checkSize(dw, dh); !status)
        return status.error();

    const double sourceRatio = ratio(sw, sh);
    const double destinationRatio = ratio(dw, dh);

    // The scaled side exceeds the box side by at most one, so it fits in 64 bits; only the
    // final edges can leave the 32-bit range.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t offX = 0, offY = 0;
    if (destinationRatio >= sourceRatio) {
        const long double scaled = static_cast<long double>(dh) * sourceRatio;
        const std::int64_t newWidth = roundUp(scaled);
        right = newWidth - 1;
        bottom = dh - 1;
        offX = (dw - newWidth) / 2;
    } else {
        const long double scaled = static_cast<long double>(dw) / sourceRatio;
        const std::int64_t newHeight = roundUp(scaled);
        right = dw - 1;
        bottom = newHeight - 1;
        offY = (dh - newHeight) / 2;
    }
    if (centre == Centre::Yes) {
        left += offX;
        right += offX;
        top += offY;
        bottom += offY;
    }
    left += destination.Left;
    right += destination.Left;
    top += destination.Top;
    bottom += destination.Top;
    if (!fitsEdge(left) || !fitsEdge(top) || !fitsEdge(right) || !fitsEdge(bottom))
        return Error{"The fitted rectangle is too large"};
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

} // namespace parvello
