#pragma once

// "Parvello Assotiation": which picture extensions open in this program from the file manager.
// The ticks are read from the desktop's defaults each time the dialog opens; OK makes the ticked
// types this program's (again, where they already were) and takes back only the unticked types
// that were this program's; Cancel changes nothing.

#include "platform/freedesktop/associations.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace parvello {

class AssociationDialog : public QDialog {
    Q_OBJECT
public:
    using ErrorReport = std::function<void(QWidget* parent, const QString& message)>;

    // `reportError` shows a failed OK to the user; a message box unless given.
    explicit AssociationDialog(Associations& associations, QWidget* parent = nullptr,
                               ErrorReport reportError = {});

    QLabel* Label1 = nullptr;
    QListWidget* alist = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void OKBtnClick();
    // Extensions of one MIME type are one choice on the desktop, so their ticks move together.
    void tickSiblings(QListWidgetItem* item);

    Associations& m_associations;
    ErrorReport m_reportError;
    std::vector<bool> wasAssociated;
};

// Shows the dialog for this program in the user's own desktop folders.
void showAssociationDialog(QWidget* parent);

} // namespace parvello
