#pragma once

// One print job on a QPrinter: the painter that begins it, and the end that either hands the
// pages to the print service or, after an error, cancels the job so no half-printed sheets
// come out.

#include "imaging/result.h"

#include <QPainter>
#include <QString>

class QPrinter;

namespace parvello {

class PrinterJob {
public:
    explicit PrinterJob(QPrinter& printer);
    // Cancels a job that was neither finished nor cancelled.
    ~PrinterJob();
    PrinterJob(const PrinterJob&) = delete;
    PrinterJob& operator=(const PrinterJob&) = delete;

    // False, with the reason in started(), when the printer refused to start.
    Status started() const { return m_started; }
    QPainter& painter() { return m_painter; }
    Status newPage();
    // Sends the job; fails when the printer reports an error.
    Status finish();
    void cancel();

private:
    QString printerName() const;

    QPrinter& m_printer;
    QPainter m_painter;
    Status m_started;
    bool m_open = false;
};

// The printer's resolution and printable area, as the placement rules take them.
struct PrinterMetrics {
    int dpiX = 0;
    int dpiY = 0;
    int width = 0; // printable area, device pixels
    int height = 0;
};
PrinterMetrics printerMetrics(const QPrinter& printer);

} // namespace parvello
