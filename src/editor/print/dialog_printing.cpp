/*
 * Starts print jobs on one shared printer. Both job paths put the stored setup back before a
 * dialog opens, whereas the plain setup call works on the printer as it stands. The returned
 * printer belongs to the setup object; null means no job.
 */
#include "editor/print/dialog_printing.h"

#include "editor/print/picture_print_dialog.h"
#include "editor/print/printer_setup.h"

namespace parvello {

DialogPrinting::DialogPrinting(PrinterSetup& setup, IniFile& settings)
    : m_setup(setup), m_settings(settings) {}

DialogPrinting::~DialogPrinting() = default;

QPrinter* DialogPrinting::choosePrinter(QWidget* parent) {
    m_setup.restore();
    return m_setup.execute(parent) ? &m_setup.printer() : nullptr;
}

void DialogPrinting::printPicture(QWidget*, const Picture& picture) {
    m_setup.restore();
    if (!m_dialog)
        m_dialog = std::make_unique<PicturePrintDialog>(m_setup, m_settings);
    m_dialog->setPicture(picture);
    m_dialog->exec();
}

void DialogPrinting::setUpPrinter(QWidget* parent) {
    m_setup.setUp(parent);
}

} // namespace parvello
