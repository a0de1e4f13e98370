#pragma once

// "Zoom properties": the filter the picture view smooths zoomed pictures with, and whether it
// smooths in a later drawing pass.

#include "imaging/ops/resample.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace parvello {

class ZoomPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZoomPropertiesDialog(QWidget* parent = nullptr);

    // The list follows the view; "Delayed filtering" keeps its own last state.
    void prepare(ResampleFilter current);
    ResampleFilter filter() const;
    bool delayed() const;

    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
};

} // namespace parvello
