/*
 * Lists the picture extensions as tickable rows and turns the ticks into changes of the desktop's
 * defaults. Each row holds its MIME type as item data, and its position matches the type's place
 * in associablePictureTypes(). Showing the dialog reads the current state into the ticks and into
 * wasAssociated; OK compares the two through planAssociations() and applies the resulting plan.
 * Row order is therefore shared by the list, wasAssociated and the type table, and must stay the
 * same in all three.
 */
#include "editor/association/association_dialog.h"

#include "platform/freedesktop/association_plan.h"
#include "platform/freedesktop/freedesktop_associations.h"
#include "platform/freedesktop/picture_types.h"
#include "ui/plain_message.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace parvello {

namespace {

constexpr int ClientWidth = 385;
constexpr int ClientHeight = 384;
constexpr int LabelFontPixels = 17;

// Stands in as the error report when the constructor gets an empty function, and also serves
// showAssociationDialog() before a dialog exists.
void showErrorBox(QWidget* parent, const QString& message) {
    plainMessage(parent, QMessageBox::Warning, QStringLiteral("Parvello Assotiation"), message);
}

} // namespace

AssociationDialog::AssociationDialog(Associations& associations, QWidget* parent,
                                     ErrorReport reportError)
    : QDialog(parent), m_associations(associations),
      m_reportError(reportError ? std::move(reportError) : ErrorReport(showErrorBox)) {
    setWindowTitle(QStringLiteral("Parvello Assotiation"));
    setFixedSize(ClientWidth, ClientHeight);

    Label1 = new QLabel(QStringLiteral("Associate these extension  with Parvello:"), this);
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(LabelFontPixels);
    Label1->setFont(labelFont);

    alist = new QListWidget(this);
    alist->setObjectName(QStringLiteral("alist"));
    alist->setAccessibleName(Label1->text());
    Label1->setBuddy(alist);
    // Rows are added in table order and not sorted afterwards, because OKBtnClick() matches ticks
    // to types by index alone.
    for (const PictureType& type : associablePictureTypes()) {
        auto* item = new QListWidgetItem(QString::fromLatin1(type.extension), alist);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, QString::fromLatin1(type.mimeType));
    }
    alist->setCurrentRow(0);
    // Connected after the rows are filled, so setting up their first check states does not call
    // tickSiblings().
    connect(alist, &QListWidget::itemChanged, this, &AssociationDialog::tickSiblings);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // A failed apply is reported inside OKBtnClick(), and the dialog closes with Accepted either
    // way.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(alist, 1);
    layout->addWidget(buttons);
}

// Centres the fixed-size window on the primary screen's free area, then reloads the ticks. With a
// free area of 1920 x 1040 at the origin the centres are (959, 519) and (192, 191), so the window
// goes to (767, 328).
void AssociationDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}

void AssociationDialog::FormActivate() {
    // Without the blocker each setCheckState() could run tickSiblings() and spread one row's state
    // over rows already read.
    const QSignalBlocker quiet(alist);
    wasAssociated.assign(static_cast<std::size_t>(alist->count()), false);
    for (int i = 0; i < alist->count(); ++i) {
        QListWidgetItem* item = alist->item(i);
        const bool associated =
            m_associations.isAssociated(item->data(Qt::UserRole).toString().toStdString());
        item->setCheckState(associated ? Qt::Checked : Qt::Unchecked);
        wasAssociated[static_cast<std::size_t>(i)] = associated;
    }
}

// Builds one flag per row, parallel to wasAssociated, which FormActivate() filled when the dialog
// was shown.
void AssociationDialog::OKBtnClick() {
    std::vector<bool> ticked;
    for (int i = 0; i < alist->count(); ++i)
        ticked.push_back(alist->item(i)->checkState() == Qt::Checked);
    const Status applied =
        m_associations.apply(planAssociations(associablePictureTypes(), ticked, wasAssociated));
    if (!applied)
        m_reportError(this, QStringLiteral("The file types could not be associated: %1")
                                .arg(QString::fromStdString(applied.error().message)));
}

void AssociationDialog::tickSiblings(QListWidgetItem* item) {
    // Setting a sibling's tick would emit itemChanged again and re-enter this function. The
    // changed row matches its own type too, which only sets the state it already has.
    const QSignalBlocker quiet(alist);
    const QVariant mimeType = item->data(Qt::UserRole);
    for (int i = 0; i < alist->count(); ++i)
        if (alist->item(i)->data(Qt::UserRole) == mimeType)
            alist->item(i)->setCheckState(item->checkState());
}

void showAssociationDialog(QWidget* parent) {
    auto folders = xdgFoldersFromEnvironment();
    if (!folders) {
        showErrorBox(parent, QString::fromStdString(folders.error().message));
        return;
    }
    // Declared before the dialog, which keeps a reference to it, so it is destroyed after the
    // dialog.
    FreedesktopAssociations associations(std::move(*folders),
                                         QCoreApplication::applicationFilePath().toStdString());
    AssociationDialog dialog(associations, parent);
    dialog.exec();
}

} // namespace parvello
