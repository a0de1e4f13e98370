#pragma once

// "Convert to Black/White": threshold or ordered dithering, and for the threshold a typed value
// or "Auto". Everything is kept from one use to the next.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace parvello {

class ConvertBWDialog : public QDialog {
    Q_OBJECT
public:
    enum class Method { Threshold, Ordered };

    explicit ConvertBWDialog(QWidget* parent = nullptr);

    Method method() const;
    // The threshold to use: -1 for "Auto", else the typed value (0 when it is not a number).
    int threshold() const;

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* threshold_ = nullptr;
    QRadioButton* ordered = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

private:
    void RadioGroup1Click();
    void SpeedButton1Click();
};

} // namespace parvello
