#pragma once

// What screen-reader and keyboard users meet in a window: every control a user works must say
// what it is (its accessible name, or a button's caption or hint) and take keyboard focus.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <vector>

namespace parvello::test {

// Each control under `root` that lacks a name or cannot be reached, with what is missing.
inline std::vector<std::string> inaccessibleControls(QWidget* root) {
    std::vector<std::string> found;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        const bool interactive =
            qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
            qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
            qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QAbstractItemView*>(control);
        // Line edits inside spin and combo boxes speak through their owner; Qt's own parts (tab
        // and header bars, tool bar extension buttons, a combo box's popup list) name themselves.
        QWidget* parent = control->parentWidget();
        if (!interactive || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QComboBox*>(parent) || control->inherits("QTabBar") ||
            control->inherits("QHeaderView") || control->inherits("QComboBoxListView") ||
            control->objectName().startsWith("qt_"))
            continue;
        QString said = control->accessibleName();
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && said.isEmpty())
            said = button->text().isEmpty() ? button->toolTip() : button->text();
        const std::string what = std::string(control->metaObject()->className()) + " " +
                                 control->objectName().toStdString();
        if (said.isEmpty())
            found.push_back(what + " has no name");
        if (control->focusPolicy() == Qt::NoFocus)
            found.push_back(what + " (" + said.toStdString() + ") cannot be reached by keyboard");
    }
    return found;
}

} // namespace parvello::test
