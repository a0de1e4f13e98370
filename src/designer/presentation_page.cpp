/*
 * Builds the page's controls from top to bottom in one grid, with captions in column 0 and editors
 * in column 1. It connects no signals and acts on no value: the public pointers let other code
 * read the controls and attach to the buttons. The page is the Qt parent of the controls and
 * deletes them with itself.
 */
#include "designer/presentation_page.h"

#include "designer/controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace parvello {

PresentationPage::PresentationPage(ColourButton::ColourChooser chooser, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(this);
    // Names the next free grid row. In a pair the caption uses row and the editor row++, so both
    // share a line and the counter moves once; the count takes row 0, the slide width row 1.
    int row = 0;

    lcount = new QLabel(QStringLiteral("0"), this);
    nameValueLabel(lcount, "lcount", tr("Slide count"));
    auto* slideCaption = new QLabel(tr("Slide "), this);
    // With no spacing, the blank at the end of the caption is the only gap, so the two labels read
    // as one text, \"Slide 0\". The stretch keeps them to the left.
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(0);
    countRow->addWidget(slideCaption);
    countRow->addWidget(lcount);
    countRow->addStretch();
    grid->addLayout(countRow, row++, 0, 1, 2);

    maxw = makeSpinBox(this, "maxw", tr("Max Slide Width"), 1, 2000, 10, 800);
    grid->addWidget(makeCaption(this, tr("Max Slide Width"), maxw), row, 0);
    grid->addWidget(maxw, row++, 1);
    maxh = makeSpinBox(this, "maxh", tr("Max Slide Height"), 1, 2000, 10, 600);
    grid->addWidget(makeCaption(this, tr("Max Slide Height"), maxh), row, 0);
    grid->addWidget(maxh, row++, 1);

    cbxshrink = new QCheckBox(tr("Shrink to Slide Size"), this);
    nameControl(cbxshrink, "cbxshrink", cbxshrink->text());
    cbxshrink->setChecked(true);
    grid->addWidget(cbxshrink, row++, 0, 1, 2);

    ColorBtn1 = new ColourButton(std::move(chooser), this);
    nameControl(ColorBtn1, "ColorBtn1", tr("Background color"));
    grid->addWidget(makeCaption(this, tr("Background color"), ColorBtn1), row, 0);
    // The alignment keeps the button at its own width instead of filling the cell.
    grid->addWidget(ColorBtn1, row++, 1, Qt::AlignLeft);

    alljpg = new QCheckBox(tr("Save all new as JPG"), this);
    nameControl(alljpg, "alljpg", alljpg->text(), tr("All new added slide will be save as JPEG "));
    grid->addWidget(alljpg, row++, 0, 1, 2);

    btnSavejpg = new QPushButton(tr("Save all as JPEG"), this);
    nameControl(btnSavejpg, "btnSavejpg", btnSavejpg->text(),
                tr("Force to save all slides as JPEG"));
    grid->addWidget(btnSavejpg, row++, 0, 1, 2);
    btnSavecmp = new QPushButton(tr("Save all as compressed"), this);
    nameControl(btnSavecmp, "btnSavecmp", btnSavecmp->text(),
                tr("Forse to save all slides woyh internal compression") + QLatin1Char('\n') +
                    tr("Recommend for a drawing screen shots."));
    grid->addWidget(btnSavecmp, row++, 0, 1, 2);

    // The limits are those of int, so zero and negative durations can be entered as well. The unit
    // is 1/100 second: 100 means one second.
    SpinEdit1 =
        makeSpinBox(this, "SpinEdit1", tr("Default Duration (1/100 sec):"),
                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 10, 100);
    grid->addWidget(makeCaption(this, tr("Default Duration (1/100 sec):"), SpinEdit1), row, 0);
    grid->addWidget(SpinEdit1, row++, 1);
    btnDuration = new QPushButton(tr("Apply Default Duration to All"), this);
    nameControl(btnDuration, "btnDuration", btnDuration->text(),
                tr("Force to set Duration for all slides as Default Duration."));
    grid->addWidget(btnDuration, row++, 0, 1, 2);

    // After the last row++ this is the first empty row, number 10 here. Giving it the spare height
    // keeps the controls together at the top.
    grid->setRowStretch(row, 1);
    // Column 2 holds nothing and takes the spare width, so the captions and editors do not spread
    // apart.
    grid->setColumnStretch(2, 1);
}

} // namespace parvello
