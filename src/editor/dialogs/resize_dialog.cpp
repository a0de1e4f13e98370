/*
 * Takes a width and a height that follow each other while the box is checked. prepare() comes
 * before use, as it stores the start size from which both change handlers work out the other side.
 * A change in one field writes the other under the updating flag, which stops that write from
 * triggering a change back. OK runs NumberDialog::accept() over the fields that fieldsInUse()
 * lists.
 */
#include "editor/dialogs/resize_dialog.h"

#include "editor/dialogs/filter_list.h"
#include "editor/dialogs/ok_cancel_row.h"
#include "imaging/ops/dialog_arithmetic.h"
#include "imaging/picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace parvello {

ResizeDialog::ResizeDialog(QWidget* parent)
    : NumberDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("TfResize"));
    setWindowTitle(tr("Resize/resample"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    auto* sizes = new QGroupBox(this);
    auto* Label1 = new QLabel(tr("Width (pixels)"), sizes);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(QStringLiteral("0"), sizes);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(tr("Width (pixels)"));
    describeRange(Edit1, 1, MaxPictureSide);
    Label1->setBuddy(Edit1);
    auto* Label2 = new QLabel(tr("Height (pixels)"), sizes);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(QStringLiteral("0"), sizes);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(tr("Height (pixels)"));
    describeRange(Edit2, 1, MaxPictureSide);
    Label2->setBuddy(Edit2);
    auto* sizeLayout = new QGridLayout(sizes);
    sizeLayout->addWidget(Label1, 0, 0);
    sizeLayout->addWidget(Edit1, 0, 1);
    sizeLayout->addWidget(Label2, 1, 0);
    sizeLayout->addWidget(Edit2, 1, 1);

    auto* options = new QGroupBox(this);
    CheckBox1 = new QCheckBox(tr("Aspect ratio"), options);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setAccessibleName(tr("Aspect ratio"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft);
    CheckBox1->setChecked(true);
    auto* Label3 = new QLabel(tr("Filter"), options);
    Label3->setObjectName(QStringLiteral("Label3"));
    ComboBox1 = makeFilterList(options);
    ComboBox1->setAccessibleName(tr("Filter"));
    Label3->setBuddy(ComboBox1);
    auto* optionLayout = new QGridLayout(options);
    optionLayout->addWidget(CheckBox1, 0, 0, 1, 2, Qt::AlignLeft);
    optionLayout->addWidget(Label3, 1, 0);
    optionLayout->addWidget(ComboBox1, 1, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(sizes);
    groups->addWidget(options);
    auto* buttons = okCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // This comes after the layouts are filled, because the size hint is taken from them. Larger
    // fonts or longer translations widen the window: a hint of 360 by 150 gives 360 by 162.
    setFixedSize(std::max(338, sizeHint().width()), std::max(162, sizeHint().height()));

    connect(Edit1, &QLineEdit::textChanged, this, &ResizeDialog::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &ResizeDialog::Edit2Change);
}

void ResizeDialog::prepare(const QString& caption, int width, int height) {
    setWindowTitle(caption);
    startWidth = width;
    startHeight = height;
    // Both sides are shown exactly as given; without the flag, each setText() would make a handler
    // compute the opposite side while the box is checked.
    updating = true;
    Edit1->setText(QString::number(startWidth));
    Edit2->setText(QString::number(startHeight));
    updating = false;
    // The filter's number serves as its row, which holds only while the list keeps the order of
    // the indices.
    ComboBox1->setCurrentIndex(static_cast<int>(ResampleFilter::None));
    Edit1->setFocus();
    Edit1->selectAll();
}

int ResizeDialog::requestedWidth() const {
    return wholeNumberOrZero(Edit1->text().toStdString());
}

int ResizeDialog::requestedHeight() const {
    return wholeNumberOrZero(Edit2->text().toStdString());
}

// The order decides which field is refused first: with both wrong, the message names the width.
// The limits match those given to describeRange() in the constructor.
std::vector<NumberField> ResizeDialog::fieldsInUse() const {
    return {{Edit1, tr("Width (pixels)"), 1, MaxPictureSide},
            {Edit2, tr("Height (pixels)"), 1, MaxPictureSide}};
}

ResampleFilter ResizeDialog::filter() const {
    // An index that stands for no filter falls back to None, so the caller gets a usable filter in
    // either case.
    return resampleFilterFromIndex(ComboBox1->currentIndex()).value_or(ResampleFilter::None);
}

// Works from the start size, not from the other field's present text, so rounding does not build
// up from one keystroke to the next. With a start of 400 by 300, typing a width of 200 asks for
// the side that is to 200 as 300 is to 400, which is 150.
void ResizeDialog::Edit1Change() {
    if (!CheckBox1->isChecked() || updating)
        return;
    updating = true;
    Edit2->setText(QString::number(proportionalSide(requestedWidth(), startWidth, startHeight)));
    updating = false;
}

// The same with the sides swapped: from 400 by 300, a height of 150 asks for a width of 200.
void ResizeDialog::Edit2Change() {
    if (!CheckBox1->isChecked() || updating)
        return;
    updating = true;
    Edit1->setText(QString::number(proportionalSide(requestedHeight(), startHeight, startWidth)));
    updating = false;
}

} // namespace parvello
