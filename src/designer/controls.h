#pragma once

// Small helpers that give the designer's controls their names, hints and accessible names in
// one place, so every control is found by tests and screen readers alike.

#include <QString>
#include <limits>

class QWidget;
class QSpinBox;
class QLabel;

namespace parvello {

// Object name, accessible name (the caption, or the hint when there is no caption) and hint.
void nameControl(QWidget* control, const char* objectName, const QString& accessibleName,
                 const QString& hint = {});
QSpinBox* makeSpinBox(QWidget* parent, const char* objectName, const QString& caption,
                      int minimum = std::numeric_limits<int>::min(),
                      int maximum = std::numeric_limits<int>::max(), int step = 1, int value = 0);
// A label that shows a value (a size, a count, a status). Its accessible name is left to Qt,
// which reads the label's text and tells screen readers whenever it changes; what the value is
// goes into the description.
void nameValueLabel(QLabel* label, const char* objectName, const QString& description);
// A caption that moves the focus to its control on its mnemonic.
QLabel* makeCaption(QWidget* parent, const QString& text, QWidget* buddy);

} // namespace parvello
