/*
 * Runs a scan behind a window-modal progress dialog, with one callback that both shows the
 * progress and tells the scanner whether to go on.
 */
#include "presentation/designer/scan_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace parvello {

Result<Picture> scanWithProgress(Scanner& scanner, QWidget* parent) {
    QProgressDialog dialog(QCoreApplication::translate("Scanning", "Scanning..."),
                           QCoreApplication::translate("Scanning", "Cancel"), 0, 100, parent);
    dialog.setObjectName(QStringLiteral("ScanProgress"));
    dialog.setWindowTitle(QStringLiteral("Parvello"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setValue(0);
    Result<Picture> scanned =
        scanner.acquire({}, ScanOptions{}, [&dialog](std::uint64_t read, std::uint64_t expected) {
            // A scanner that does not know the height in advance gets a busy indicator.
            if (expected == 0)
                dialog.setRange(0, 0);
            else
                dialog.setValue(int(std::min<std::uint64_t>(read * 100 / expected, 99)));
            // Control is still inside acquire() here, so without this call a click on Cancel would
            // not be noticed.
            QCoreApplication::processEvents();
            return !dialog.wasCanceled();
        });
    // The callback stops at 99 because reaching the maximum resets and hides the dialog by
    // default; that waits until the scan has returned.
    dialog.setValue(100);
    return scanned;
}

} // namespace parvello
