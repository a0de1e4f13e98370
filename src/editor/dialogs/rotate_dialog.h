#pragma once

// "Rotate preview": the angle with its up-down arrows, the antialiasing choice, and a small
// preview that always turns the unturned picture, so repeated changes never blur it further.
// The angle is one value from -359 to 359, shown in the preview and applied by "OK"; a typed
// text that is no such number moves neither, and "OK" refuses it.

#include "editor/dialogs/number_dialog.h"
#include "imaging/ops/rotate.h"
#include "imaging/picture.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace parvello {

class RotateDialog : public NumberDialog {
    Q_OBJECT
public:
    static constexpr int MinAngle = -359;
    static constexpr int MaxAngle = 359;
    static constexpr int PreviewWidth = 228;
    static constexpr int PreviewHeight = 188;

    explicit RotateDialog(QWidget* parent = nullptr);

    // Takes a small copy of the picture for the preview and starts again at angle 0 without
    // antialiasing.
    void prepare(const Picture& picture);

    // The angle the preview shows and "OK" turns the picture by.
    int position() const { return m_position; }
    Antialias antialias() const;
    // The preview as last turned, for tests and screenshots.
    const Picture& preview() const { return m_turned; }

    QLineEdit* Edit1 = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* ImageEnView1 = nullptr;

protected:
    std::vector<NumberField> fieldsInUse() const override;

private:
    void Edit1Change();
    void step(int delta);
    void showPreview();

    Picture m_unturned;
    Picture m_turned;
    int m_position = 0;
    bool m_settingText = false;
};

} // namespace parvello
