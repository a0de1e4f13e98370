/*
 * Shows text literally, by fixing the format of a message box before it opens and by escaping tool
 * tips.
 */
#include "ui/plain_message.h"

namespace parvello {

QMessageBox::StandardButton plainMessage(QWidget* parent, QMessageBox::Icon icon,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString plainToolTip(const QString& text) {
    // Wrapping an empty text would make it non-empty, and Qt would show a blank tip instead of
    // none.
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace parvello
