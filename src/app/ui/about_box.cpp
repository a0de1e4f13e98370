/*
 * Builds the whole dialog in its constructor: icon and text side by side, the OK button below
 * them. Widgets are given the dialog as parent and nested layouts are added to the main one, so Qt
 * deletes them with it.
 */
#include "app/ui/about_box.h"

#include "settings/version.h"
#include "ui/icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvello {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TdlgAbout"));
    setWindowTitle(tr("About Parvello Show"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    // The length is passed along, so the conversion does not depend on a terminating null.
    const QString version =
        QString::fromUtf8(versionString().data(), qsizetype(versionString().size()));
    // The label recognises the tags and shows rich text, hence the escaping: a "<" in the version
    // would otherwise be taken for markup.
    auto* text = new QLabel(tr("<b>Parvello</b> %1<br><br>Turns screen captures and pictures "
                               "into slide shows.")
                                .arg(version.toHtmlEscaped()),
                            this);
    text->setObjectName(QStringLiteral("ProductName"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace parvello
