#pragma once

// The question before changes would be lost: Save, Discard or Cancel, each with a key of its own
// (Qt's standard captions for these buttons carry no mnemonics).

#include <QMessageBox>

namespace parvello {

// Save, Discard or Cancel (also when the box was closed).
QMessageBox::StandardButton askToSaveChanges(QWidget* parent, const QString& title,
                                             const QString& text);

} // namespace parvello
