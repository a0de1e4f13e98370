#pragma once

// Message boxes that show their text as it is. Qt's own shortcuts guess whether a text is markup,
// so a file name or a label such as "<b>x</b>" or "<img src=...>" in a message would be drawn
// bold or load a picture instead of being shown.

#include <QMessageBox>

namespace parvello {

QMessageBox::StandardButton
plainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A tool tip that shows the text as it is: tool tips too are taken for markup when they look
// like it.
QString plainToolTip(const QString& text);

} // namespace parvello
