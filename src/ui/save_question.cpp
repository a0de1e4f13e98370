/*
 * Asks with a modal message box of three captioned buttons and returns the one that was clicked.
 */
#include "ui/save_question.h"

#include <QPushButton>

namespace parvello {

QMessageBox::StandardButton askToSaveChanges(QWidget* parent, const QString& title,
                                             const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.button(QMessageBox::Save)->setText(QMessageBox::tr("&Save"));
    box.button(QMessageBox::Discard)->setText(QMessageBox::tr("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QMessageBox::tr("&Cancel"));
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    // standardButton() gives NoButton when no button of the box was clicked. That counts as
    // Cancel, so a caller has just three answers to handle.
    return answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
}

} // namespace parvello
