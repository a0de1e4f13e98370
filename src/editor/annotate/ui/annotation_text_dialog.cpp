/*
 * Asks for a text in a modal dialog that lives for one call, and gives back what was typed, or
 * nothing when the dialog is cancelled or closed.
 */
#include "editor/annotate/ui/annotation_text_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace parvello {

std::optional<QString> askAnnotationText(QWidget* parent, const QString& initial) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AnnotationTextDialog"));
    dialog.setWindowTitle(QObject::tr("Annotation text"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QObject::tr("&Text (Ctrl+Return to finish):"), &dialog);
    auto* edit = new QPlainTextEdit(initial, &dialog);
    edit->setObjectName(QStringLiteral("annotationText"));
    edit->setAccessibleName(QObject::tr("Text"));
    // Tab moves on to the buttons instead of typing a tab character, so the dialog can be used
    // without a mouse.
    edit->setTabChangesFocus(true);
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QObject::tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QObject::tr("Cancel"));
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Plain Return starts a new line in the text, so finishing takes Ctrl. Key_Enter is the one on
    // the number pad.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        QObject::connect(new QShortcut(key, &dialog), &QShortcut::activated, &dialog,
                         &QDialog::accept);
    edit->selectAll();
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty text that was accepted comes back as an empty string, which callers can tell from a
    // cancel.
    return edit->toPlainText();
}

} // namespace parvello
