#pragma once

// A scan with a progress window that the user can cancel.

#include "platform/sane/scanner.h"

class QWidget;

namespace parvello {

// The scanned picture; fails with ScanCancelledMessage when the user cancelled.
Result<Picture> scanWithProgress(Scanner& scanner, QWidget* parent);

} // namespace parvello
