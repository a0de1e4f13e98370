#pragma once

// "Select scanner": the scanners found, with their vendor and model, the remembered one chosen.

#include "platform/sane/scanner.h"

#include <QDialog>
#include <string>
#include <vector>

class QTreeWidget;

namespace parvello {

class ScannerDialog : public QDialog {
    Q_OBJECT
public:
    ScannerDialog(const std::vector<ScannerDevice>& devices, const std::string& current,
                  QWidget* parent = nullptr);

    // The device name of the chosen line.
    std::string chosenDevice() const;

    QTreeWidget* list = nullptr;
};

} // namespace parvello
