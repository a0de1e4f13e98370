#pragma once

// Looking for scanners and scanning, on a worker thread: the window keeps repainting under the
// busy cursor, and a scan shows its progress with a Cancel that stops it.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "platform/sane/scanner.h"

#include <string>
#include <vector>

class QWidget;

namespace parvello {

Result<std::vector<ScannerDevice>> findScanners(Scanner& scanner, QWidget* parent);

// Scans from `device`, the first scanner found when it is empty or no longer there.
Result<Picture> scanWithProgress(Scanner& scanner, const std::string& device, QWidget* parent);

} // namespace parvello
