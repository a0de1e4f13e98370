/*
 * Keeps a dialog open until its typed numbers are whole and in range. accept() asks the derived
 * dialog for its fields, tests them in that order and stops at the first bad one;
 * QDialog::accept() runs only when none is refused, or when the list is empty.
 */
#include "editor/dialogs/number_dialog.h"

#include "imaging/ops/dialog_arithmetic.h"

#include <QLineEdit>
#include <QMessageBox>

namespace parvello {

std::optional<int> NumberField::value() const {
    return wholeNumberIn(edit->text().toStdString(), minimum, maximum);
}

QString wholeNumberMessage(const QString& name, int minimum, int maximum) {
    return QDialog::tr("%1 must be a whole number from %2 to %3.")
        .arg(name)
        .arg(minimum)
        .arg(maximum);
}

void describeRange(QLineEdit* edit, int minimum, int maximum) {
    const QString range = QDialog::tr("A whole number from %1 to %2").arg(minimum).arg(maximum);
    edit->setToolTip(range);
    edit->setAccessibleDescription(range);
}

void NumberDialog::accept() {
    for (const NumberField& field : fieldsInUse()) {
        if (field.value())
            continue;
        const QString message = wholeNumberMessage(field.name, field.minimum, field.maximum);
        if (m_refusal)
            m_refusal(this, message);
        else
            QMessageBox::warning(this, windowTitle(), message);
        // This follows the message, so the user returns to the refused text already selected and
        // can type over it.
        field.edit->setFocus();
        field.edit->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace parvello
