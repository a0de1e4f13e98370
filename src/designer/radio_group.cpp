/*
 * Lays out one radio button per item and uses the item's index as its id in an exclusive button
 * group, so checked ids and item indexes are the same numbers.
 */
#include "designer/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace parvello {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this)) {
    setAccessibleName(title);
    auto* layout = new QGridLayout(this);
    // Rounds up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, and item 3 starts the second
    // column. columns must be at least 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setAccessibleName(items[i]);
        m_buttons->addButton(button, i);
        // Items run down the first column, then the next, as in a classic radio group.
        layout->addWidget(button, i % rows, i / rows);
    }
    // A change toggles two buttons, the old one off and the new one on; passing on only the latter
    // gives one signal per change. Calls to setItemIndex() that change the button emit it too.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

int RadioGroup::itemIndex() const {
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button.
    m_buttons->setExclusive(false);
    for (QAbstractButton* button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

} // namespace parvello
