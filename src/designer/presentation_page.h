#pragma once

// The "Presentation" page: the slide count and what applies to the whole presentation and to
// slides added from now on.

#include "designer/colour_button.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace parvello {

class PresentationPage : public QWidget {
    Q_OBJECT
public:
    PresentationPage(ColourButton::ColourChooser chooser, QWidget* parent = nullptr);

    QLabel* lcount;
    QSpinBox* maxw;
    QSpinBox* maxh;
    QCheckBox* cbxshrink;
    ColourButton* ColorBtn1;
    QCheckBox* alljpg;
    QPushButton* btnSavejpg;
    QPushButton* btnSavecmp;
    QSpinBox* SpinEdit1;
    QPushButton* btnDuration;
};

} // namespace parvello
