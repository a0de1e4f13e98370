/*
 * Keeps one printer object for the whole run and changes it in two ways: from the setup file, and
 * through the system's dialogs, which edit that same object. Reading the file is forgiving: each
 * value is checked by itself, and one that does not fit is skipped without affecting the others.
 * Both dialogs open only when a printer is installed.
 */
#include "editor/print/printer_setup.h"

#include "settings/ini_file.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <optional>

namespace parvello {

namespace {

constexpr const char* Section = "Printer";

// Compares the key with every page size Qt knows, ignoring case, so "a4" finds A4. An unknown key
// gives no value, and the caller then leaves the page size alone.
std::optional<QPageSize> pageSizeFromKey(const QString& key) {
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto size = static_cast<QPageSize::PageSizeId>(id);
        if (QPageSize::key(size).compare(key, Qt::CaseInsensitive) == 0)
            return QPageSize(size);
    }
    return std::nullopt;
}

} // namespace

PrinterSetup::PrinterSetup(std::filesystem::path setupFile)
    : m_setupFile(std::move(setupFile)), m_printer(QPrinter::HighResolution) {}

bool PrinterSetup::hasPrinters() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void PrinterSetup::restore() {
    std::error_code error;
    // The error code overload reports an unreadable path as "not a file" instead of throwing.
    if (!std::filesystem::is_regular_file(m_setupFile, error))
        return;
    const IniFile file(m_setupFile);
    const auto value = [&file](const char* key) {
        return QString::fromStdString(file.readString(Section, key, "")).trimmed();
    };
    const QString name = value("Name");
    // Checked before anything is set, so a file for a printer that is not installed changes
    // nothing at all.
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        return;
    // The printer is chosen first, so that the values below are applied to it and not to the one
    // selected before.
    m_printer.setPrinterName(name);
    if (const auto size = pageSizeFromKey(value("PageSize")))
        m_printer.setPageSize(*size);
    const QString orientation = value("Orientation");
    if (orientation.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0)
        m_printer.setPageOrientation(QPageLayout::Landscape);
    else if (orientation.compare(QLatin1String("Portrait"), Qt::CaseInsensitive) == 0)
        m_printer.setPageOrientation(QPageLayout::Portrait);
    bool ok = false;
    // Text such as "600dpi" fails the conversion and 50 is below the range; either way the
    // resolution stays as it was.
    if (const int dpi = value("Resolution").toInt(&ok); ok && dpi >= 72 && dpi <= 4800)
        m_printer.setResolution(dpi);
    const QString colour = value("ColorMode");
    if (colour.compare(QLatin1String("GrayScale"), Qt::CaseInsensitive) == 0)
        m_printer.setColorMode(QPrinter::GrayScale);
    else if (colour.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0)
        m_printer.setColorMode(QPrinter::Color);
    // Accepts 1 to 999, so "0" or an absent entry keeps the present number.
    if (const int copies = value("Copies").toInt(&ok); ok && copies >= 1 && copies <= 999)
        m_printer.setCopyCount(copies);
}

bool PrinterSetup::execute(QWidget* parent) {
    if (!hasPrinters())
        return false;
    QPrintDialog dialog(&m_printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterSetup::setUp(QWidget* parent) {
    const QString title = QCoreApplication::translate("PrinterSetup", "Printer Setup");
    if (!hasPrinters()) {
        QMessageBox::information(
            parent, title,
            QCoreApplication::translate("PrinterSetup",
                                        "No printer is installed. Add a printer in the system's "
                                        "printer settings, then set it up here."));
        return false;
    }
    QPrintDialog dialog(&m_printer, parent);
    dialog.setWindowTitle(title);
    // Nothing is printed from here, so only the choices that stay with the printer are shown.
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    // Qt builds the inside of this dialog, so the button is looked up; where there is no such box
    // or button, the dialog simply keeps its own wording.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* take = buttons->button(QDialogButtonBox::Ok)) {
            take->setText(QCoreApplication::translate("PrinterSetup", "OK"));
            take->setAccessibleName(take->text());
        }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace parvello
