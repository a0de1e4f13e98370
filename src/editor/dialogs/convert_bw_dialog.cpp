/*
 * Builds the dialog and keeps its threshold controls in step with the chosen method. Two switches
 * decide whether the typed number counts: the method enables the whole threshold group, and "Auto"
 * enables the number inside it. The same two conditions steer the focus in prepare() and the list
 * that fieldsInUse() returns, so a change to one of these places has to be carried to the others.
 */
#include "editor/dialogs/convert_bw_dialog.h"

#include "editor/dialogs/ok_cancel_row.h"
#include "imaging/ops/black_and_white.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace parvello {

ConvertBWDialog::ConvertBWDialog(QWidget* parent)
    : NumberDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("TfConvBW"));
    setWindowTitle(tr("Convert to Black/White"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    RadioGroup1 = new QGroupBox(tr(" Dithering "), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    threshold_ = new QRadioButton(tr("Threshold"), RadioGroup1);
    threshold_->setObjectName(QStringLiteral("Threshold"));
    threshold_->setAccessibleName(tr("Threshold"));
    threshold_->setChecked(true);
    ordered = new QRadioButton(tr("Ordered"), RadioGroup1);
    ordered->setObjectName(QStringLiteral("Ordered"));
    ordered->setAccessibleName(tr("Ordered"));
    auto* methods = new QButtonGroup(this);
    methods->addButton(threshold_);
    methods->addButton(ordered);
    auto* radioLayout = new QVBoxLayout(RadioGroup1);
    radioLayout->addWidget(threshold_);
    radioLayout->addWidget(ordered);

    GroupBox1 = new QGroupBox(tr(" Threshold parameters "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(tr("Threshold value"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(QStringLiteral("128"), GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(tr("Threshold value"));
    describeRange(Edit1, 0, MaxThreshold);
    Label1->setBuddy(Edit1);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(tr("Auto"));
    SpeedButton1->setAccessibleName(tr("Auto"));
    SpeedButton1->setCheckable(true);
    SpeedButton1->setFocusPolicy(Qt::StrongFocus);
    auto* thresholdLayout = new QVBoxLayout(GroupBox1);
    thresholdLayout->addWidget(Label1);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(Edit1);
    valueRow->addWidget(SpeedButton1);
    thresholdLayout->addLayout(valueRow);

    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup1);
    groups->addWidget(GroupBox1);
    auto* buttons = okCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // The size hint is asked for last because it depends on the finished layouts. Longer
    // translated texts can widen the dialog beyond 297 x 127, but it is never smaller.
    setFixedSize(std::max(297, sizeHint().width()), std::max(127, sizeHint().height()));

    // The two radio buttons exclude each other, so choosing either one toggles threshold_ and a
    // single connection covers both. The controls start out enabled, which matches the initial
    // choice, so neither slot has to run here.
    connect(threshold_, &QRadioButton::toggled, this, &ConvertBWDialog::RadioGroup1Click);
    connect(SpeedButton1, &QToolButton::toggled, this, &ConvertBWDialog::SpeedButton1Click);
}

ConvertBWDialog::Method ConvertBWDialog::method() const {
    return ordered->isChecked() ? Method::Ordered : Method::Threshold;
}

void ConvertBWDialog::prepare() {
    if (Edit1->isEnabled() && GroupBox1->isEnabled()) {
        Edit1->setFocus();
        Edit1->selectAll();
    } else {
        (ordered->isChecked() ? ordered : threshold_)->setFocus();
    }
}

// Looks only at "Auto" and the number, not at the method, so callers check method() first. A field
// that yields no value gives the same result as "Auto".
int ConvertBWDialog::threshold() const {
    if (SpeedButton1->isChecked())
        return AutomaticThreshold;
    return thresholdField().value().value_or(AutomaticThreshold);
}

NumberField ConvertBWDialog::thresholdField() const {
    return {Edit1, tr("Threshold value"), 0, MaxThreshold};
}

// Edit1 keeps its text while "Ordered" or "Auto" is chosen, but no result depends on it then, so
// the field is left out of the list.
std::vector<NumberField> ConvertBWDialog::fieldsInUse() const {
    if (method() == Method::Threshold && !SpeedButton1->isChecked())
        return {thresholdField()};
    return {};
}

void ConvertBWDialog::RadioGroup1Click() {
    GroupBox1->setEnabled(threshold_->isChecked());
}

// Only the number and its label are switched. The "Auto" button stays enabled, or it could not be
// released again.
void ConvertBWDialog::SpeedButton1Click() {
    const bool typed = !SpeedButton1->isChecked();
    Edit1->setEnabled(typed);
    Label1->setEnabled(typed);
}

} // namespace parvello
