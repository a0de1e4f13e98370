#pragma once

// A captioned group of radio buttons read and set by item index, −1 when none is checked.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace parvello {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    int itemIndex() const;
    // An index outside the items unchecks them all.
    void setItemIndex(int index);

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup* m_buttons;
};

} // namespace parvello
