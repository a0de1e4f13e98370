#include "ui/scanning.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

namespace parvello {

namespace {

// Waits for the work while the interface keeps running; only `dialog` (when given) takes input.
template <typename T>
T waitForWork(std::future<T>& work, QProgressDialog* dialog, const std::function<void()>& tick) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (tick)
            tick();
        if (work.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start();
    // Without a dialog to talk to, user input waits until the work is done.
    loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    return work.get();
}

bool deviceIsPresent(const std::vector<ScannerDevice>& devices, const std::string& name) {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const ScannerDevice& device) { return device.name == name; });
}

} // namespace

Result<std::vector<ScannerDevice>> findScanners(Scanner& scanner, QWidget*) {
    auto work = std::async(std::launch::async, [&scanner] { return scanner.devices(); });
    return waitForWork(work, nullptr, {});
}

Result<Picture> scanWithProgress(Scanner& scanner, const std::string& device, QWidget* parent) {
    QProgressDialog dialog(QApplication::translate("Scanning", "Scanning..."),
                           QApplication::translate("Scanning", "Cancel"), 0, 100, parent);
    dialog.setObjectName(QStringLiteral("ScanProgress"));
    dialog.setWindowTitle(QStringLiteral("Parvello"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // A quick scan finishes without the dialog flashing up.
    dialog.setMinimumDuration(500);
    dialog.setValue(0);

    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> expected{0};
    auto work = std::async(std::launch::async, [&] {
        std::string name = device;
        // A remembered scanner that has gone (unplugged, its backend removed) gives way to the
        // first one there is, rather than failing every scan from now on.
        if (!name.empty()) {
            auto devices = scanner.devices();
            if (devices && !deviceIsPresent(*devices, name))
                name.clear();
        }
        return scanner.acquire(name, ScanOptions{}, [&](std::uint64_t done, std::uint64_t all) {
            read = done;
            expected = all;
            return !cancelled.load();
        });
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        cancelled = true;
        dialog.setLabelText(QApplication::translate("Scanning", "Cancelling..."));
    });
    Result<Picture> scanned = waitForWork(work, &dialog, [&] {
        const std::uint64_t all = expected.load();
        if (all == 0) {
            // A scanner that does not know the height in advance gets a busy indicator.
            if (read.load() > 0)
                dialog.setRange(0, 0);
        } else {
            dialog.setRange(0, 100);
            dialog.setValue(static_cast<int>(std::min<std::uint64_t>(read.load() * 100 / all, 99)));
        }
    });
    dialog.setValue(100);
    if (cancelled)
        return Error{std::string(ScanCancelledMessage)};
    return scanned;
}

} // namespace parvello
