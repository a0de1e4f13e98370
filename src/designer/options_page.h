#pragma once

// The "Options" page: the grid of printed and PDF contact sheets, what PrintScreen captures,
// the remembered capture area and how the scrolling capture scrolls. The designer only keeps these
// values; printing and capturing read them.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace parvello {

class RadioGroup;

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPage(QWidget* parent = nullptr);

    // Says which of the PrintScreen keys the program holds, so that a user whose key
    // does nothing can see why.
    void setHotKeyStatus(const QString& text);

    QGroupBox* GroupBox1;
    QSpinBox* spcol;
    QSpinBox* sprow;
    RadioGroup* rdfit;
    RadioGroup* rdcapt;
    QLabel* lhotkeys;
    // Seconds a capture waits before it begins, for menus that are open only under the pointer.
    QSpinBox* spdelay;
    QGroupBox* gr;
    QSpinBox* spleft;
    QSpinBox* sptop;
    QSpinBox* spwidth;
    QSpinBox* spheight;
    // Whether videos and animated GIFs show each slide's label in a caption bar.
    QCheckBox* cbxcaptions;
    // The scrolling capture: automatic or manual scrolling, and the tallest picture it makes.
    QComboBox* cbscroll;
    QSpinBox* spscrollmax;
    // What each recorded step captures: the whole desktop, the window under the pointer or the
    // active window.
    QComboBox* cbsteps;
};

} // namespace parvello
