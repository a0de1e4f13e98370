/*
 * Prints one picture on one page and renders the preview of that page as an image. Both place the
 * picture with placePicture and deviceRect and draw it with drawInto; they differ in the page they
 * pass, which is the printer's own or the small one that previewPage scales to the view. Printing
 * refuses a layout that fails checkPrintable, while the preview leaves the picture out and still
 * shows the page.
 */
#include "output/printer/picture_printer.h"

#include "output/printer/printer_job.h"
#include "output/printing/gamma_table.h"
#include "ui/picture_image.h"

#include <QPainter>
#include <QPrinter>

namespace parvello {

namespace {

// Pixels divided by dots per inch: 4800 pixels at 600 dpi are 8 inches. The casts keep the
// fraction that integer division would drop.
PrintPage pageOf(const PrinterMetrics& metrics) {
    return {metrics.dpiX, metrics.dpiY, double(metrics.width) / metrics.dpiX,
            double(metrics.height) / metrics.dpiY};
}

// The copy that is printed: the picture itself stays as it is.
QImage printedImage(const Picture& picture, double gamma) {
    if (!gammaApplies(picture, gamma))
        return toQImage(picture);
    Picture corrected = picture;
    applyGamma(corrected, gammaTable(gamma));
    return toQImage(corrected);
}

void drawInto(QPainter& painter, const QImage& image, const Rect& rect) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(rect.Left, rect.Top, rect.width(), rect.height()), image);
}

} // namespace

// Each direction falls back on its own: a picture with just a horizontal resolution keeps that and
// takes screenDpi for the vertical one.
PrintPicture printPictureOf(const Picture& picture, int screenDpi) {
    return {picture.width(), picture.height(), picture.dpiX() > 0 ? picture.dpiX() : screenDpi,
            picture.dpiY() > 0 ? picture.dpiY() : screenDpi};
}

Status printPicture(QPrinter& printer, const Picture& picture, const PrintLayout& layout,
                    int screenDpi) {
    const PrinterMetrics metrics = printerMetrics(printer);
    const PrintPage page = pageOf(metrics);
    const PrintPicture source = printPictureOf(picture, screenDpi);
    // Must come before the PrinterJob, whose constructor already begins the job; a layout refused
    // here leaves the printer untouched.
    if (Status printable = checkPrintable(layout, page, source); !printable)
        return printable;
    const Result<Rect> rect = deviceRect(placePicture(layout, page, source), page);
    if (!rect)
        return rect.error();
    PrinterJob job(printer);
    if (!job.started())
        return job.started();
    drawInto(job.painter(), printedImage(picture, layout.gamma), *rect);
    return job.finish();
}

QImage renderPreview(QSize view, const QPrinter& printer, const Picture& picture,
                     const PrintLayout& layout, int screenDpi) {
    const PrinterMetrics metrics = printerMetrics(printer);
    const PreviewPage preview = previewPage(view.width(), view.height(), metrics.width,
                                            metrics.height, metrics.dpiX, metrics.dpiY, layout);
    if (preview.width < 1 || preview.height < 1)
        return {};
    QImage image(preview.width, preview.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Whatever was typed, the preview shows what fits: a picture placed out of reach or of no
    // size is left out rather than drawn absurdly.
    const PrintPicture source = printPictureOf(picture, screenDpi);
    // Without a picture the result is the white page with its margin frame.
    if (!picture.isNull()) {
        const Result<Rect> rect =
            deviceRect(placePicture(layout, preview.page, source), preview.page);
        if (rect && rect->width() > 0 && rect->height() > 0 &&
            QRect(0, 0, preview.width, preview.height)
                .intersects(QRect(rect->Left, rect->Top, rect->width(), rect->height())))
            drawInto(painter, printedImage(picture, layout.gamma), *rect);
    }
    const Rect& frame = preview.frame;
    QPen pen(Qt::white, 1, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // XOR with a white pen flips the colour bits under each dash, so a dash is black on the white
    // page and light over a dark picture.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The frame's Right and Bottom are exclusive, while a QRect made from two points includes
    // both, hence the minus 1. Margins that meet or cross leave no frame to draw.
    if (frame.Right > frame.Left && frame.Bottom > frame.Top)
        painter.drawRect(
            QRect(QPoint(frame.Left, frame.Top), QPoint(frame.Right - 1, frame.Bottom - 1)));
    return image;
}

} // namespace parvello
