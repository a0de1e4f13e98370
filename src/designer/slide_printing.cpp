/*
 * Prints the selected slides, choosing the way by their number: none does nothing, one goes to
 * printPicture, more go through printSheets. The sheets are laid out from labels and sizes
 * gathered beforehand, while the pictures are loaded through a callback during printing. Errors
 * from either way reach the user through m_error.
 */
#include "designer/slide_printing.h"

#include "designer/long_operation.h"
#include "designer/options_page.h"
#include "designer/progress.h"
#include "designer/radio_group.h"
#include "designer/slide_list_model.h"
#include "designer/thumbnail_view.h"
#include "editor/print/printing.h"
#include "output/printer/contact_sheet_printer.h"

#include <QSpinBox>
#include <algorithm>

namespace parvello {

SlidePrinting::SlidePrinting(SlideListModel& model, ThumbnailView* view, OptionsPage* options,
                             LongOperations& operations, Progress& progress, Printing& printing,
                             QWidget* window, std::function<void(const QString&)> error)
    : QObject(window), m_model(model), m_view(view), m_options(options), m_operations(operations),
      m_progress(progress), m_printing(printing), m_window(window), m_error(std::move(error)) {}

void SlidePrinting::printSelected() {
    // A running operation may be working through the list, so the request is dropped, not queued.
    if (m_operations.isRunning())
        return;
    const QList<int> rows = m_view->selectedRows();
    if (rows.size() == 1)
        printOne(rows.front());
    else if (rows.size() > 1)
        printSheets(rows);
}

void SlidePrinting::printOne(int row) {
    Picture picture;
    if (Status loaded = m_model.presentation().loadPicture(row, picture); !loaded) {
        m_error(QString::fromStdString(loaded.error().message));
        return;
    }
    m_printing.printPicture(m_window, picture);
}

void SlidePrinting::printSheets(const QList<int>& rows) {
    // No printer chosen ends the job quietly, before anything is locked or shown.
    QPrinter* printer = m_printing.choosePrinter(m_window);
    if (!printer)
        return;
    // The settings as they are now; changing them during the job affects the next one.
    const ContactSheetOptions options{std::max(m_options->spcol->value(), 1),
                                      std::max(m_options->sprow->value(), 1),
                                      slideScalingFromIndex(m_options->rdfit->itemIndex())};
    std::vector<ContactSheetSlide> slides;
    for (const int row : rows) {
        const trslide& slide = m_model.slide(row);
        slides.push_back({slide.label, slide.width, slide.height});
    }
    // The lambda ends the operation and the progress display before a failure is reported below.
    const Status printed = [&] {
        LongOperation operation(m_operations);
        ProgressScope progress(m_progress);
        m_progress.start(contactSheetPageCount(options, static_cast<int>(slides.size())));
        return printContactSheets(
            *printer, slides, options,
            {[&](int i) -> Result<Picture> {
                 // slides was filled in the order of rows, so index i means the same slide in
                 // both. A picture that cannot be loaded is handed back as an error.
                 Picture picture;
                 if (Status loaded = m_model.presentation().loadPicture(rows[i], picture); !loaded)
                     return loaded.error();
                 return picture;
             },
             [this](int page) { m_progress.step(page); }});
    }();
    if (!printed)
        m_error(QString::fromStdString(printed.error().message));
}

} // namespace parvello
