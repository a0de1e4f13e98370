/*
 * Holds one print job from QPainter::begin to its end. The constructor opens the job or keeps the
 * reason for failure in m_started, so callers check started() before they draw. m_open is true
 * from a successful begin until finish or cancel, and the destructor cancels a job that is still
 * open, which is what lets callers simply return on an error.
 */
#include "output/printer/printer_job.h"

#include <QPrinter>

namespace parvello {

PrinterJob::PrinterJob(QPrinter& printer) : m_printer(printer) {
    // Without a print service Qt falls back to writing a PDF file, but no file was named.
    const bool nowhere = m_printer.outputFormat() == QPrinter::PdfFormat
                             ? m_printer.outputFileName().isEmpty()
                             : m_printer.printerName().isEmpty();
    if (nowhere)
        m_started = Error{"No printer is installed."};
    else if (m_painter.begin(&m_printer))
        m_open = true;
    else
        m_started =
            Error{"The printer " + printerName().toStdString() + " could not start the job."};
}

PrinterJob::~PrinterJob() {
    if (m_open)
        cancel();
}

QString PrinterJob::printerName() const {
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        return m_printer.outputFileName();
    return m_printer.printerName().isEmpty() ? QStringLiteral("(none)") : m_printer.printerName();
}

Status PrinterJob::newPage() {
    if (!m_printer.newPage())
        return Error{"The printer " + printerName().toStdString() + " could not start a new page."};
    return {};
}

Status PrinterJob::finish() {
    // Cleared whatever the outcome, so the destructor does not cancel after a failed finish, when
    // end() has already been called.
    m_open = false;
    if (!m_painter.end() || m_printer.printerState() == QPrinter::Error)
        return Error{"The printer " + printerName().toStdString() + " could not print the job."};
    return {};
}

void PrinterJob::cancel() {
    m_open = false;
    // The abort comes before end(), because ending the painter first would complete the job
    // normally.
    m_printer.abort();
    m_painter.end();
}

PrinterMetrics printerMetrics(const QPrinter& printer) {
    return {printer.logicalDpiX(), printer.logicalDpiY(), printer.width(), printer.height()};
}

} // namespace parvello
