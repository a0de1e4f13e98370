#pragma once

// What screen-reader and keyboard users meet in a window: every control a user works must say
// what it is (its accessible name, or a button's caption or hint) and take keyboard focus, and
// every label is heard with what it shows.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

namespace parvello::test {

// Each label under `root` whose accessible name hides what it shows: a screen reader reads the
// name in place of the text, so a value shown there (a size, a count, a status) would never be
// heard. Qt reads a label's text itself when it has no name of its own.
inline std::vector<std::string> labelsHidingTheirText(QWidget* root) {
    std::vector<std::string> found;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QString shown = label->text();
        if (Qt::mightBeRichText(shown)) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        shown = shown.trimmed();
        const QString name = label->accessibleName();
        if (!shown.isEmpty() && !name.isEmpty() && !name.contains(shown))
            found.push_back("QLabel " + label->objectName().toStdString() + " shows \"" +
                            shown.toStdString() + "\" but is heard as \"" + name.toStdString() +
                            "\"");
    }
    // A status bar is read the same way: its message, unless a name stands in for it.
    for (QStatusBar* bar : root->findChildren<QStatusBar*>()) {
        const QString shown = bar->currentMessage().trimmed();
        const QString name = bar->accessibleName();
        if (!shown.isEmpty() && !name.isEmpty() && !name.contains(shown))
            found.push_back("QStatusBar " + bar->objectName().toStdString() + " shows \"" +
                            shown.toStdString() + "\" but is heard as \"" + name.toStdString() +
                            "\"");
    }
    return found;
}

// Each control under `root` that lacks a name or cannot be reached, with what is missing, and
// each label that hides what it shows.
inline std::vector<std::string> inaccessibleControls(QWidget* root) {
    std::vector<std::string> found = labelsHidingTheirText(root);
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
