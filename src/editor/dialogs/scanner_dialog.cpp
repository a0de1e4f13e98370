/*
 * Builds a modal-style list of scanners and reports which one is picked. The constructor fills one
 * tree line per device, preselects one and wires the closing actions; after the dialog is
 * accepted, the caller reads chosenDevice(). The current line of the list is the sole record of
 * the choice, so nothing is stored separately.
 */
#include "editor/dialogs/scanner_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace parvello {

ScannerDialog::ScannerDialog(const std::vector<ScannerDevice>& devices, const std::string& current,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("SelectScanner"));
    setWindowTitle(tr("Select scanner"));
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("Scanners"));
    list->setAccessibleName(tr("Scanners"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({tr("Name"), tr("Vendor"), tr("Model")});
    for (const ScannerDevice& device : devices) {
        auto* line = new QTreeWidgetItem(list, {QString::fromStdString(device.name),
                                                QString::fromStdString(device.vendor),
                                                QString::fromStdString(device.model)});
        // The count is 1 just after the first line is added, so that line is the fallback and a
        // later name match replaces it. With duplicate names the last match wins.
        if (device.name == current || list->topLevelItemCount() == 1)
            list->setCurrentItem(line);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(460, 240);
    list->setFocus();
}

std::string ScannerDialog::chosenDevice() const {
    const QTreeWidgetItem* line = list->currentItem();
    // With no devices there is no current line, and the result is an empty string.
    return line ? line->text(0).toStdString() : std::string();
}

} // namespace parvello
