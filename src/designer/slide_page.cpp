/*
 * Builds the form for one slide's fields and turns the user's edits into signals. showSlide and
 * showNoSlide fill the same widgets, and m_filling marks that time so that the check box reports
 * nothing. The number fields share connectInteger, which runs parseInteger on each edit and emits
 * either the field's own signal or integerRejected. Construction ends in the state without a
 * slide.
 */
#include "designer/slide_page.h"

#include "designer/controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace parvello {

SlidePage::SlidePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet2"));
    auto* grid = new QGridLayout(this);
    // The label edit spans the page 5 pixels in from either side.
    grid->setContentsMargins(5, 9, 5, 9);
    int row = 0;

    lswidth = new QLabel(this);
    nameValueLabel(lswidth, "lswidth", tr("Slide Width:"));
    grid->addWidget(new QLabel(tr("Slide Width:"), this), row, 0);
    grid->addWidget(lswidth, row++, 1);
    lhi = new QLabel(this);
    nameValueLabel(lhi, "lhi", tr("Slide Height:"));
    grid->addWidget(new QLabel(tr("Slide Height:"), this), row, 0);
    grid->addWidget(lhi, row++, 1);

    cbxjpg = new QCheckBox(tr("Save slide as JPG"), this);
    nameControl(cbxjpg, "cbxjpg", cbxjpg->text());
    grid->addWidget(cbxjpg, row++, 0, 1, 2);

    Edit3 = new QLineEdit(this);
    nameControl(Edit3, "Edit3", tr("Duration:"));
    grid->addWidget(makeCaption(this, tr("Duration:"), Edit3), row, 0);
    grid->addWidget(Edit3, row++, 1);

    Edit4 = new QLineEdit(this);
    nameControl(Edit4, "Edit4", tr("Label"));
    grid->addWidget(makeCaption(this, tr("Label"), Edit4), row++, 0, 1, 2);
    grid->addWidget(Edit4, row++, 0, 1, 3);

    // Placement fields that the file keeps but the designer does not offer.
    Edit1 = new QLineEdit(this);
    nameControl(Edit1, "Edit1", tr("Left:"));
    Edit2 = new QLineEdit(this);
    nameControl(Edit2, "Edit2", tr("Top:"));
    CheckBox1 = new QCheckBox(tr("Centred"), this);
    nameControl(CheckBox1, "CheckBox1", CheckBox1->text());
    // These three are in no layout, so without hide() they would appear over the page's corner.
    // They are still filled like the visible fields.
    for (QWidget* hidden : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                            static_cast<QWidget*>(CheckBox1)})
        hidden->hide();

    // Here row is 6, the first unused one; it takes the spare height and keeps the fields together
    // at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // toggled also fires for setChecked, hence the test of m_filling. The line edits need none,
    // because textEdited is not emitted for setText or clear.
    connect(cbxjpg, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_filling)
            emit saveAsJpegChanged(checked);
    });
    connectInteger(Edit1, &SlidePage::leftEdited);
    connectInteger(Edit2, &SlidePage::topEdited);
    connectInteger(Edit3, &SlidePage::durationEdited);
    connect(Edit4, &QLineEdit::textEdited, this, &SlidePage::labelEdited);
    showNoSlide();
}

// The signal is passed as a member pointer, so one handler serves every number field. It runs at
// each keystroke: typing 250 reports 2, 25 and 250.
void SlidePage::connectInteger(QLineEdit* edit, void (SlidePage::*signal)(std::int32_t)) {
    connect(edit, &QLineEdit::textEdited, this, [this, signal](const QString& text) {
        std::int32_t value = 0;
        if (parseInteger(text, value))
            emit(this->*signal)(value);
        else
            emit integerRejected(text);
    });
}

bool SlidePage::parseInteger(const QString& text, std::int32_t& value) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern refuses surrounding spaces, which toInt would accept. Range is left to toInt:
    // 2147483647 passes, 2147483648 matches the pattern but fails there. On failure the value
    // stays untouched.
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

void SlidePage::setControlsEnabled(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(cbxjpg), static_cast<QWidget*>(Edit1),
                             static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3),
                             static_cast<QWidget*>(Edit4), static_cast<QWidget*>(CheckBox1)})
        control->setEnabled(enabled);
}

void SlidePage::showNoSlide() {
    // Without the flag, clearing a ticked check box would go out as the user turning JPEG off.
    m_filling = true;
    for (QLabel* value : {lswidth, lhi})
        value->clear();
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4})
        edit->clear();
    cbxjpg->setChecked(false);
    CheckBox1->setChecked(false);
    setControlsEnabled(false);
    m_filling = false;
}

void SlidePage::showSlide(const trslide& slide) {
    // The flag has to cover every setter below; otherwise going from an unticked slide to a ticked
    // one would be reported as an edit.
    m_filling = true;
    setControlsEnabled(true);
    lswidth->setText(QString::number(slide.width));
    lhi->setText(QString::number(slide.height));
    Edit1->setText(QString::number(slide.left));
    Edit2->setText(QString::number(slide.top));
    Edit3->setText(QString::number(slide.duration));
    cbxjpg->setChecked(slide.saveAsJpeg != 0);
    Edit4->setText(QString::fromStdString(slide.label));
    CheckBox1->setChecked(slide.centred != 0);
    m_filling = false;
}

} // namespace parvello
