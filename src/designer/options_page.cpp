/*
 * Builds the options page as one column of controls, each with a starting value, and shows or
 * hides the hot key text. The page stores nothing itself: DesignerWindow reads and sets the
 * controls directly, some through DesignerSettings and others by key through its storage. Choices
 * travel as item indexes, so the order of items in each list is part of what is stored.
 */
#include "designer/options_page.h"

#include "designer/controls.h"
#include "designer/radio_group.h"
#include "settings/designer_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace parvello {

// Creates every control with the page or one of its group boxes as parent, so Qt deletes them
// together with the page. The values set here last only until loadSettings() or the window's
// storage puts the kept ones in.
OptionsPage::OptionsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shOptions"));
    auto* page = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(tr("Print/Save PDF Slides Properties"), this);
    nameControl(GroupBox1, "GroupBox1", GroupBox1->title());
    auto* grid = new QGridLayout(GroupBox1);
    spcol = makeSpinBox(GroupBox1, "spcol", tr("Columns"), 1, 100, 1, 1);
    spcol->setToolTip(tr("Number of columns on  page"));
    sprow = makeSpinBox(GroupBox1, "sprow", tr("Rows"), 1, 100, 1, 1);
    sprow->setToolTip(tr("Number of rows on page"));
    grid->addWidget(makeCaption(GroupBox1, tr("Columns"), spcol), 0, 0);
    grid->addWidget(spcol, 0, 1);
    grid->addWidget(makeCaption(GroupBox1, tr("Rows"), sprow), 1, 0);
    grid->addWidget(sprow, 1, 1);
    // The index is stored and also handed to slideScalingFromIndex(): 0 is fit to cell, 1 is
    // proportional. Reordering the items would change the meaning of values already stored.
    rdfit = new RadioGroup(QString(), {tr("Fit to cell"), tr("Proportional")}, 2, GroupBox1);
    nameControl(rdfit, "rdfit", tr("Fit to cell or proportional"),
                tr("Choose between\nFit each slide to the cell\nFit the largest slide to the "
                   "cell, scale another slides proportional"));
    rdfit->setItemIndex(0);
    grid->addWidget(rdfit, 2, 0, 1, 3);
    // The empty third column takes the spare width, which keeps the number fields next to their
    // captions.
    grid->setColumnStretch(2, 1);
    page->addWidget(GroupBox1);

    // The index is saved as captureTool, from 0 for the area to 3 for the desktop, so new items
    // belong at the end.
    rdcapt =
        new RadioGroup(tr("Active Capture Hot Key (PrintScreen)"),
                       {tr("Area"), tr("Fixed area"), tr("Active Window"), tr("Desktop")}, 2, this);
    nameControl(rdcapt, "rdcapt", rdcapt->title());
    rdcapt->setItemIndex(3);
    page->addWidget(rdcapt);
    // Stays hidden, and takes no room in the layout, until setHotKeyStatus() is given a text. The
    // text can be selected so that the user can copy it.
    lhotkeys = new QLabel(this);
    nameValueLabel(lhotkeys, "lhotkeys", tr("Hot keys"));
    lhotkeys->setWordWrap(true);
    lhotkeys->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    lhotkeys->hide();
    page->addWidget(lhotkeys);

    auto* delayRow = new QHBoxLayout;
    spdelay = makeSpinBox(this, "spdelay", tr("Capture delay (seconds)"), 0, 10);
    spdelay->setToolTip(tr("Seconds to wait before a capture begins, to open a menu meanwhile"));
    // The & marks the access key. D, L, S, M and T are each used once in this page's captions, so
    // a new caption needs another letter.
    delayRow->addWidget(makeCaption(this, tr("Capture &delay (seconds)"), spdelay));
    delayRow->addWidget(spdelay);
    delayRow->addStretch();
    page->addLayout(delayRow);

    gr = new QGroupBox(tr("Current Selected Area"), this);
    nameControl(gr, "gr", gr->title());
    auto* area = new QGridLayout(gr);
    // The selected area's four fields get no range here and so use the defaults of makeSpinBox().
    // Their values are kept by key in the window's storage, not in DesignerSettings.
    spleft = makeSpinBox(gr, "spleft", tr("Left"));
    sptop = makeSpinBox(gr, "sptop", tr("Top"));
    spwidth = makeSpinBox(gr, "spwidth", tr("Width"));
    spheight = makeSpinBox(gr, "spheight", tr("Height"));
    area->addWidget(makeCaption(gr, tr("Left"), spleft), 0, 0);
    area->addWidget(spleft, 0, 1);
    area->addWidget(makeCaption(gr, tr("Top"), sptop), 0, 2);
    area->addWidget(sptop, 0, 3);
    area->addWidget(makeCaption(gr, tr("Width"), spwidth), 1, 0);
    area->addWidget(spwidth, 1, 1);
    area->addWidget(makeCaption(gr, tr("Height"), spheight), 1, 2);
    area->addWidget(spheight, 1, 3);
    page->addWidget(gr);

    cbxcaptions = new QCheckBox(tr("&Labels as captions in videos and animated GIFs"), this);
    nameControl(cbxcaptions, "cbxcaptions", cbxcaptions->text(),
                tr("Show each slide's label in a bar under it when the show is saved as a video "
                   "or an animated GIF"));
    cbxcaptions->setChecked(true);
    page->addWidget(cbxcaptions);
    // The scrolling capture's choices take one row, so the page keeps its size.
    auto* scrollRow = new QHBoxLayout;
    cbscroll = new QComboBox(this);
    // Saved by index as scrollMode: 0 scrolls automatically, 1 leaves the scrolling to the user.
    cbscroll->addItems({tr("Scroll automatically"), tr("I scroll")});
    nameControl(
        cbscroll, "cbscroll", tr("Scrolling capture (Shift + PrintScreen)"),
        tr("Automatically: the wheel is turned at the area's centre until the content "
           "ends.\nBy hand: you scroll while the area is captured; Enter or a click ends."));
    // The limits and the starting height come from DesignerSettings, so the field and the settings
    // can't drift apart when one of those values is changed.
    spscrollmax = makeSpinBox(this, "spscrollmax", tr("Height limit (pixels)"),
                              DesignerSettings::MinScrollHeight, DesignerSettings::MaxScrollHeight,
                              1000, DesignerSettings{}.scrollHeight);
    spscrollmax->setToolTip(tr("The scrolling capture stops when its picture is this tall"));
    scrollRow->addWidget(makeCaption(this, tr("&Scrolling"), cbscroll));
    scrollRow->addWidget(cbscroll);
    scrollRow->addWidget(makeCaption(this, tr("li&mit"), spscrollmax));
    scrollRow->addWidget(spscrollmax);
    scrollRow->addStretch();
    page->addLayout(scrollRow);
    auto* stepsRow = new QHBoxLayout;
    cbsteps = new QComboBox(this);
    // Saved by index as stepsTarget. The order differs from rdcapt: the desktop is 0 here but 3
    // there, so the two indexes can't be exchanged.
    cbsteps->addItems({tr("Desktop"), tr("Window under pointer"), tr("Active window")});
    nameControl(cbsteps, "cbsteps", tr("Record Steps captures (Ctrl + PrintScreen)"),
                tr("What the picture of each recorded step shows: the whole desktop, the window "
                   "under the pointer or the active window"));
    stepsRow->addWidget(makeCaption(this, tr("Record S&teps captures"), cbsteps));
    stepsRow->addWidget(cbsteps);
    stepsRow->addStretch();
    page->addLayout(stepsRow);
    // Takes the spare height at the bottom, so the rows above stay together when the page is
    // taller than they need.
    page->addStretch();
}

// An empty text hides the label, so the page shows no blank line when there is nothing to report.
void OptionsPage::setHotKeyStatus(const QString& text) {
    lhotkeys->setText(text);
    lhotkeys->setVisible(!text.isEmpty());
}

} // namespace parvello
