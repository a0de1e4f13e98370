#pragma once

// Where one picture lands on a printed page: margins in inches, one of nine positions and one of
// four size modes. The same rule places the picture on the printer and in the dialog's preview,
// so the preview shows what the page will look like.

#include "imaging/result.h"
#include "presentation/rect.h"

#include <cstdint>

namespace parvello {

// Values are the size list's indexes; never reorder.
enum class PrintSizeMode : std::uint8_t {
    Normal = 0,
    FitToPage = 1,
    StretchToPage = 2,
    Specified = 3
};

// A list index as a size mode; anything out of range counts as "Fit to page".
PrintSizeMode printSizeModeFromIndex(int index);

// 0 left (top), 1 centre (middle), 2 right (bottom).
enum class PrintAlign : std::uint8_t { Start = 0, Centre = 1, End = 2 };

struct PrintLayout {
    double top = 1, left = 1, right = 1, bottom = 1; // margins, inches
    PrintAlign horizontal = PrintAlign::Centre;
    PrintAlign vertical = PrintAlign::Centre;
    PrintSizeMode mode = PrintSizeMode::FitToPage;
    double specifiedWidth = 2, specifiedHeight = 2; // inches
    double gamma = 1;
};

// The page as the device sees it: its resolution and its printable area in inches.
struct PrintPage {
    int dpiX = 0;
    int dpiY = 0;
    double widthInches = 0;
    double heightInches = 0;
};

// The picture's size in pixels and its own resolution (the screen's where the file gave none).
struct PrintPicture {
    int width = 0;
    int height = 0;
    int dpiX = 0;
    int dpiY = 0;
};

// Position and size in inches from the printable area's top-left corner.
struct PlacementInches {
    double x = 0, y = 0, width = 0, height = 0;
};

PlacementInches placePicture(const PrintLayout& layout, const PrintPage& page,
                             const PrintPicture& picture);

// Left, top, width and height in device pixels (Trunc of resolution × inches), as a rectangle
// whose Right and Bottom are inclusive. Fails when a value does not fit in 32 bits.
Result<Rect> deviceRect(const PlacementInches& placement, const PrintPage& page);

// The dialog's preview: the printer's page scaled into a view, with its own small resolution.
struct PreviewPage {
    int width = 0; // pixels of the page image
    int height = 0;
    PrintPage page;
    // The margin frame; Right and Bottom exclusive.
    Rect frame;
};

// The scale is the smaller of (view − 5) / page in each direction, held in single precision as
// the preview always did: its page comes out a pixel smaller than in double precision. Empty
// (0 × 0) when the printer gives no page.
PreviewPage previewPage(int viewWidth, int viewHeight, int pageWidth, int pageHeight,
                        int printerDpiX, int printerDpiY, const PrintLayout& layout);

// What would make the printed page empty or absurd, as a message for the user: negative
// margins, margins that leave no room, a size of nothing, a gamma of 0 or less, a picture wholly
// off the page. Success when the layout can be printed.
Status checkPrintable(const PrintLayout& layout, const PrintPage& page,
                      const PrintPicture& picture);

} // namespace parvello
