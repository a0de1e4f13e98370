#pragma once

// "Convert to Black/White": threshold or ordered dithering, and for the threshold a typed value
// from 0 to 255 (128 at first) or "Auto". Everything is kept from one use to the next.

#include "editor/dialogs/number_dialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace parvello {

class ConvertBWDialog : public NumberDialog {
    Q_OBJECT
public:
    enum class Method { Threshold, Ordered };

    explicit ConvertBWDialog(QWidget* parent = nullptr);

    static constexpr int MaxThreshold = 255;

    // Puts the focus where the user goes on: the threshold value while it is used.
    void prepare();

    Method method() const;
    // The threshold to use once the dialog was confirmed: -1 for "Auto", else the typed value.
    int threshold() const;

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* threshold_ = nullptr;
    QRadioButton* ordered = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

protected:
    std::vector<NumberField> fieldsInUse() const override;

private:
    NumberField thresholdField() const;
    void RadioGroup1Click();
    void SpeedButton1Click();
};

} // namespace parvello
