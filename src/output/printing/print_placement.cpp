/*
 * Turns a print layout in inches into a rectangle of device pixels, for the printer's page or for
 * a scaled-down preview page. placePicture finds size and position in inches, deviceRect converts
 * them with range checks, and checkPrintable runs both to refuse a layout that would show nothing.
 * previewPage yields a PrintPage that goes through the same two functions. placePicture divides by
 * sizes and resolutions without testing them, so zeros must be ruled out before it is called.
 */
#include "output/printing/print_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace parvello {

namespace {

// A picture larger than the room gives a negative remainder: 10 inches centred in 6 start 2 inches
// before the margin and overhang both sides equally.
double along(PrintAlign align, double start, double available, double size) {
    switch (align) {
    case PrintAlign::Start:
        return start;
    case PrintAlign::End:
        return start + available - size;
    case PrintAlign::Centre:
        break;
    }
    return start + (available - size) / 2;
}

// Cuts toward zero, so 1.999 inches at 300 dpi, 599.7 pixels, become 599. The range is tested
// before the cast, since converting an infinite, not-a-number or oversized value to an integer is
// undefined. On failure `out` keeps its old value.
bool toDevice(double inches, int dpi, std::int32_t& out) {
    const long double pixels = std::trunc(static_cast<long double>(dpi) * inches);
    if (!std::isfinite(static_cast<double>(pixels)) ||
        pixels < std::numeric_limits<std::int32_t>::min() ||
        pixels > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(pixels);
    return true;
}

std::string inches(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

PrintSizeMode printSizeModeFromIndex(int index) {
    // Tested before the cast, so no value outside the enum gets in; the 3 has to grow with any
    // mode added to the list.
    return index >= 0 && index <= 3 ? static_cast<PrintSizeMode>(index) : PrintSizeMode::FitToPage;
}

PlacementInches placePicture(const PrintLayout& layout, const PrintPage& page,
                             const PrintPicture& picture) {
    // The room between the margins. It can be zero or negative here, as the preview passes layouts
    // that were not checked.
    const double aw = page.widthInches - (layout.left + layout.right);
    const double ah = page.heightInches - (layout.top + layout.bottom);
    double sw = 0;
    double sh = 0;
    switch (layout.mode) {
    case PrintSizeMode::Normal:
        sw = double(picture.width) / picture.dpiX;
        sh = double(picture.height) / picture.dpiY;
        break;
    case PrintSizeMode::FitToPage: {
        // The size at one picture pixel per device pixel, then scaled by the tighter side. 3000 x
        // 2000 pixels at 300 dpi are 10 x 6.67 inches; in a room of 6 x 9 the factor is min(1.35,
        // 0.6) = 0.6, giving 6 x 4. The picture's own resolution plays no part.
        const double e = double(picture.width) / page.dpiX;
        const double d = double(picture.height) / page.dpiY;
        const double f = std::min(ah / d, aw / e);
        sw = e * f;
        sh = d * f;
        break;
    }
    case PrintSizeMode::StretchToPage:
        sw = aw;
        sh = ah;
        break;
    case PrintSizeMode::Specified:
        sw = layout.specifiedWidth;
        sh = layout.specifiedHeight;
        break;
    }
    return {along(layout.horizontal, layout.left, aw, sw),
            along(layout.vertical, layout.top, ah, sh), sw, sh};
}

Result<Rect> deviceRect(const PlacementInches& placement, const PrintPage& page) {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    if (!toDevice(placement.x, page.dpiX, left) || !toDevice(placement.y, page.dpiY, top) ||
        !toDevice(placement.width, page.dpiX, width) ||
        !toDevice(placement.height, page.dpiY, height))
        return Error{"The picture's place or size on the page is too large to print."};
    // Inclusive edges: left 100 and width 50 end at 149, and a width of 0 ends one pixel before
    // left. The sum is made in 64 bits because two values that each fit in 32 can exceed them
    // together.
    const std::int64_t right = std::int64_t{left} + width - 1;
    const std::int64_t bottom = std::int64_t{top} + height - 1;
    if (right > std::numeric_limits<std::int32_t>::max() ||
        bottom > std::numeric_limits<std::int32_t>::max())
        return Error{"The picture's place or size on the page is too large to print."};
    return Rect{left, top, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

PreviewPage previewPage(int viewWidth, int viewHeight, int pageWidth, int pageHeight,
                        int printerDpiX, int printerDpiY, const PrintLayout& layout) {
    PreviewPage preview;
    if (pageWidth < 1 || pageHeight < 1 || printerDpiX < 1 || printerDpiY < 1)
        return preview;
    const float scale = static_cast<float>(
        std::min((viewHeight - 5.0L) / pageHeight, (viewWidth - 5.0L) / pageWidth));
    // A view of 5 pixels or less in either direction gives a scale of 0 or below, and so an empty
    // preview.
    if (!(scale > 0))
        return preview;
    preview.width = static_cast<int>(pageWidth * static_cast<long double>(scale));
    preview.height = static_cast<int>(pageHeight * static_cast<long double>(scale));
    // The resolution shrinks with the page, so inches keep their meaning: at a scale of 0.1, 4800
    // pixels at 600 dpi become 480 at 60, still 8 inches. A scale so small that either resolution
    // is cut to 0 gives an empty preview, which also keeps the divisions below from dividing by
    // zero.
    const int dpiX = static_cast<int>(static_cast<long double>(scale) * printerDpiX);
    const int dpiY = static_cast<int>(static_cast<long double>(scale) * printerDpiY);
    if (preview.width < 1 || preview.height < 1 || dpiX < 1 || dpiY < 1)
        return {};
    preview.page = {dpiX, dpiY, double(preview.width) / dpiX, double(preview.height) / dpiY};
    // Margins of any size keep the frame's edges within reach of 32 bits.
    const auto edge = [](long double value) {
        return static_cast<std::int32_t>(std::clamp(std::trunc(value), -1e9L, 1e9L));
    };
    preview.frame = {edge(layout.left * dpiX), edge(layout.top * dpiY),
                     edge(preview.width - layout.right * dpiX),
                     edge(preview.height - layout.bottom * dpiY)};
    return preview;
}

Status checkPrintable(const PrintLayout& layout, const PrintPage& page,
                      const PrintPicture& picture) {
    // Comes first because placePicture, called further down, divides by the page's resolution and
    // by figures derived from the picture's size.
    if (picture.width < 1 || picture.height < 1 || page.dpiX < 1 || page.dpiY < 1)
        return Error{"There is no picture or no page to print on."};
    if (layout.top < 0 || layout.left < 0 || layout.right < 0 || layout.bottom < 0)
        return Error{"The margins must not be negative."};
    if (layout.left + layout.right >= page.widthInches ||
        layout.top + layout.bottom >= page.heightInches)
        return Error{"The margins leave no room on the page, which is " + inches(page.widthInches) +
                     " x " + inches(page.heightInches) + " inches."};
    if (layout.mode == PrintSizeMode::Specified &&
        (layout.specifiedWidth <= 0 || layout.specifiedHeight <= 0))
        return Error{"The width and height must be greater than 0."};
    // Written as a negation so that a gamma that is not a number, for which the comparison is
    // false, is refused as well.
    if (!(layout.gamma > 0))
        return Error{"The gamma value must be greater than 0."};
    // The same calculation printPicture makes afterwards, so a range error shows up here, before
    // any job is begun.
    auto rect = deviceRect(placePicture(layout, page, picture), page);
    if (!rect)
        return rect.error();
    const std::int64_t pageRight = std::int64_t(std::trunc(page.widthInches * page.dpiX));
    const std::int64_t pageBottom = std::int64_t(std::trunc(page.heightInches * page.dpiY));
    // At least one pixel must lie on the page. Right and Bottom are inclusive, so 0 still touches
    // it; Left and Top count from 0, so on a page 4800 pixels wide a Left of 4799 passes and 4800
    // does not.
    if (rect->width() < 1 || rect->height() < 1 || rect->Right < 0 || rect->Bottom < 0 ||
        rect->Left >= pageRight || rect->Top >= pageBottom)
        return Error{"The picture would not appear on the page: check the margins and the size."};
    return {};
}

} // namespace parvello
