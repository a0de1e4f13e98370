/*
 * Prints a list of slides in a grid, page by page, through one PrinterJob. Margin and text height
 * come from the printer's resolution, the grid from those and the printable area, and the place of
 * each slide from the grid. The loop then draws in list order, fetching each picture from the
 * callback when its turn comes. Grid and scale errors return before the job exists; an error
 * inside the loop returns with the job open, and its destructor cancels it.
 */
#include "output/printer/contact_sheet_printer.h"

#include "output/printer/printer_job.h"
#include "output/printing/contact_sheet_layout.h"
#include "presentation/label_text.h"
#include "ui/picture_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace parvello {

namespace {

// Arial where it is installed; otherwise fontconfig's look-alike for it.
QFont labelFont(std::int32_t textHeight) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Qt refuses a pixel size of 0 or less, and a resolution below 5 dpi rounds to a text height
    // of 0.
    font.setPixelSize(std::max(textHeight, 1));
    return font;
}

// QPainter draws text at a point on its baseline, so the ascent is added to make origin.top the
// top edge of the text.
void drawText(QPainter& painter, TextOrigin origin, const QString& text) {
    painter.drawText(QPoint(origin.left, origin.top + painter.fontMetrics().ascent()), text);
}

} // namespace

// Rounds up: 7 slides at 3 x 2 per page give (7 + 5) / 6 = 2 pages, and 0 slides give 0. Columns
// and rows below 1 count as 1, as they do when the grid is laid out for printing.
int contactSheetPageCount(const ContactSheetOptions& options, int slides) {
    const int perPage = std::max(options.columns, 1) * std::max(options.rows, 1);
    return (slides + perPage - 1) / perPage;
}

Status printContactSheets(QPrinter& printer, const std::vector<ContactSheetSlide>& slides,
                          const ContactSheetOptions& options,
                          const ContactSheetCallbacks& callbacks) {
    if (slides.empty())
        return {};
    const PrinterMetrics metrics = printerMetrics(printer);
    const std::int32_t margin = contactSheetMargin(metrics.dpiY);
    const std::int32_t textHeight = contactSheetTextHeight(metrics.dpiY);
    const Result<PageGrid> grid =
        LayoutPageGrid({metrics.width, metrics.height, margin, margin, textHeight,
                        std::max(options.columns, 1), std::max(options.rows, 1)});
    if (!grid)
        return grid.error();
    // The largest width and the largest height may come from different slides. Proportional
    // scaling derives one factor from the two and uses it for the whole job.
    std::int32_t maxWidth = 0, maxHeight = 0;
    for (const ContactSheetSlide& slide : slides) {
        maxWidth = std::max(maxWidth, slide.width);
        maxHeight = std::max(maxHeight, slide.height);
    }
    double factor = 1;
    if (options.scaling == SlideScaling::Proportional) {
        const Result<double> scale = ProportionalScale(*grid, maxWidth, maxHeight);
        if (!scale)
            return scale.error();
        factor = *scale;
    }

    PrinterJob job(printer);
    if (!job.started())
        return job.started();
    QPainter& painter = job.painter();
    painter.setFont(labelFont(textHeight));
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Taken after setFont, as the painter measures with the font it holds at that moment.
    const QFontMetrics& fontMetrics = painter.fontMetrics();

    const std::vector<SheetPlace> places = sheetPlaces(*grid, static_cast<int>(slides.size()));
    // No place has page 0, so the first slide also starts a page below, but without newPage: the
    // job already opens on its first sheet.
    int page = 0;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const SheetPlace& place = places[i];
        if (place.page != page) {
            if (page != 0)
                if (Status next = job.newPage(); !next)
                    return next;
            page = place.page;
            if (callbacks.pageStarted)
                callbacks.pageStarted(page);
            const QString number = QString::fromStdString(pageNumberText(page));
            drawText(painter,
                     pageNumberOrigin(metrics.width, margin, textHeight,
                                      fontMetrics.horizontalAdvance(number)),
                     number);
        }
        const ContactSheetSlide& slide = slides[i];
        const Result<Rect> rect =
            SlideRectInCell(*grid, place.cell, slide.width, slide.height, options.scaling, factor);
        if (!rect)
            return rect.error();
        // Fetched inside the loop and dropped at the end of each round, so the loop holds one
        // picture at a time however long the list is.
        Result<Picture> picture = callbacks.picture(static_cast<int>(i));
        if (!picture)
            return picture.error();
        painter.drawImage(QRect(rect->Left, rect->Top, rect->width(), rect->height()),
                          toQImage(*picture));
        // One line under the cell: line breaks in the label print as blanks.
        const QString label = QString::fromStdString(singleLineLabel(slide.label));
        drawText(painter, labelOrigin(*grid, place.cell, fontMetrics.horizontalAdvance(label)),
                 label);
    }
    return job.finish();
}

} // namespace parvello
