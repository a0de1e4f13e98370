#include "editor/editor_peripherals.h"

#include <QMessageBox>
#include <QObject>

namespace parvello {

namespace {

void sayUnavailable(QWidget* parent, const QString& what) {
    QMessageBox::information(
        parent, QObject::tr("Parvello Image Editor"),
        QObject::tr("%1 is not available yet in this version of Parvello.").arg(what));
}

} // namespace

void UnavailablePeripherals::printerSetup(QWidget* parent) {
    sayUnavailable(parent, QObject::tr("Printer setup"));
}

void UnavailablePeripherals::print(QWidget* parent, const Picture&) {
    sayUnavailable(parent, QObject::tr("Printing"));
}

void UnavailablePeripherals::associate(QWidget* parent) {
    sayUnavailable(parent, QObject::tr("Associating picture file types with Parvello"));
}

} // namespace parvello
