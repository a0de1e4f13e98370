/*
 * Forwards printer setup and printing to the m_printing member, so both use the same object, and
 * opens the file association dialog directly.
 */
#include "editor/editor_peripherals.h"

#include "editor/association/association_dialog.h"
#include "editor/print/printing.h"

namespace parvello {

void DialogPeripherals::printerSetup(QWidget* parent) { m_printing.setUpPrinter(parent); }

void DialogPeripherals::print(QWidget* parent, const Picture& picture) {
    m_printing.printPicture(parent, picture);
}

void DialogPeripherals::associate(QWidget* parent) { showAssociationDialog(parent); }

} // namespace parvello
