/*
 * Sets object names, tooltips and accessibility texts on controls, and builds spin boxes and
 * captions ready for use. makeSpinBox hands its caption to nameControl, so mnemonic marks are
 * removed there too.
 */
#include "designer/controls.h"

#include <QLabel>
#include <QSpinBox>

namespace parvello {

void nameControl(QWidget* control, const char* objectName, const QString& accessibleName,
                 const QString& hint) {
    control->setObjectName(QString::fromLatin1(objectName));
    QString name = accessibleName;
    // The mnemonic mark is for the eye: "&Area" becomes "Area" for a screen reader.
    name.remove(QLatin1Char('&'));
    control->setAccessibleName(name.trimmed());
    if (!hint.isEmpty()) {
        control->setToolTip(hint);
        control->setAccessibleDescription(hint);
    }
}

void nameValueLabel(QLabel* label, const char* objectName, const QString& description) {
    label->setObjectName(QString::fromLatin1(objectName));
    QString text = description;
    text.remove(QLatin1Char('&'));
    label->setAccessibleDescription(text.trimmed());
}

QSpinBox* makeSpinBox(QWidget* parent, const char* objectName, const QString& caption, int minimum,
                      int maximum, int step, int value) {
    auto* spin = new QSpinBox(parent);
    // The range comes before the value, as setValue clamps: in Qt's default range of 0 to 99, 200
    // would become 99.
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    // The lowest int is the default minimum and marks a box without a lower limit; others keep
    // Qt's own width.
    if (minimum == std::numeric_limits<int>::min()) {
        // Room for every 32-bit value would make the page wider than the window; seven digits
        // cover every practical value, and longer ones scroll.
        spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("-0000000")) +
                              32);
    }
    nameControl(spin, objectName, caption);
    return spin;
}

QLabel* makeCaption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace parvello
