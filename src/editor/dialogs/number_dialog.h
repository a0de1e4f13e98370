#pragma once

// The editor's small dialogs with typed whole numbers. "OK" reads every number field the dialog
// uses; a field that holds no whole number in its range is refused with a message that names
// the field and its range, the field takes the focus and the dialog stays open, so such text
// never reaches the picture.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace parvello {

struct NumberField {
    QLineEdit* edit;
    QString name;
    int minimum;
    int maximum;

    std::optional<int> value() const;
};

// "NAME must be a whole number from MIN to MAX."
QString wholeNumberMessage(const QString& name, int minimum, int maximum);

// Gives the field its range as tool tip and accessible description, so it says what it takes.
void describeRange(QLineEdit* edit, int minimum, int maximum);

class NumberDialog : public QDialog {
    Q_OBJECT
public:
    using Refusal = std::function<void(QWidget* parent, const QString& message)>;
    using QDialog::QDialog;

    // Where refusals are told; a message box over the dialog until this is set.
    void setRefusal(Refusal refusal) { m_refusal = std::move(refusal); }

    void accept() override;

protected:
    // The fields "OK" reads as the dialog stands now.
    virtual std::vector<NumberField> fieldsInUse() const = 0;

private:
    Refusal m_refusal;
};

} // namespace parvello
