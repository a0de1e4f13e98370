#pragma once

// "Resize" and "Resample": the new width and height, kept in proportion while "Aspect ratio" is
// checked, and the resampling filter.

#include "editor/dialogs/number_dialog.h"
#include "imaging/ops/resample.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace parvello {

class ResizeDialog : public NumberDialog {
    Q_OBJECT
public:
    explicit ResizeDialog(QWidget* parent = nullptr);

    // Retitles the dialog and starts from the picture's size with the filter "None"; the
    // "Aspect ratio" box keeps its last state.
    void prepare(const QString& caption, int width, int height);

    // The typed sizes as whole numbers (0 when they are not numbers); "OK" takes only sizes
    // from 1 to the largest side a picture may have.
    int requestedWidth() const;
    int requestedHeight() const;
    ResampleFilter filter() const;

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;

protected:
    std::vector<NumberField> fieldsInUse() const override;

private:
    void Edit1Change();
    void Edit2Change();

    int startWidth = 0;
    int startHeight = 0;
    bool updating = false;
};

} // namespace parvello
