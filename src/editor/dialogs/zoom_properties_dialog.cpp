/*
 * Lets the user pick a zoom filter and a delayed-filtering flag in a small fixed-size dialog. The
 * caller runs prepare() before showing it and reads filter() and delayed() afterwards; the two
 * controls hold the state themselves.
 */
#include "editor/dialogs/zoom_properties_dialog.h"

#include "editor/dialogs/filter_list.h"
#include "editor/dialogs/ok_cancel_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace parvello {

ZoomPropertiesDialog::ZoomPropertiesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("TfZProp"));
    setWindowTitle(tr("Zoom properties"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    auto* Label1 = new QLabel(tr("Zoom filter"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = makeFilterList(this);
    ComboBox1->setAccessibleName(tr("Zoom filter"));
    Label1->setBuddy(ComboBox1);
    CheckBox1 = new QCheckBox(tr("Delayed filtering"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setAccessibleName(tr("Delayed filtering"));
    // Right-to-left layout puts the box after its text.
    CheckBox1->setLayoutDirection(Qt::RightToLeft);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(CheckBox1, 1, 0, 1, 2, Qt::AlignLeft);
    auto* buttons = okCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Must follow the layout setup, because sizeHint() comes from it. 233 x 136 is the minimum;
    // longer translated texts widen the dialog.
    setFixedSize(std::max(233, sizeHint().width()), std::max(136, sizeHint().height()));
}

void ZoomPropertiesDialog::prepare(ResampleFilter current) {
    // The enum value is used as the list index, so the list's order has to match ResampleFilter.
    ComboBox1->setCurrentIndex(static_cast<int>(current));
    ComboBox1->setFocus();
}

ResampleFilter ZoomPropertiesDialog::filter() const {
    // An index that maps to no filter falls back to None.
    return resampleFilterFromIndex(ComboBox1->currentIndex()).value_or(ResampleFilter::None);
}

bool ZoomPropertiesDialog::delayed() const {
    return CheckBox1->isChecked();
}

} // namespace parvello
