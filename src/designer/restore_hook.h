#pragma once

// While the designer lives hidden, any window of the program that the user brings back from
// the task bar brings the designer along, so the program is found again.

#include <QObject>

class QWidget;

namespace parvello {

class RestoreHook : public QObject {
    Q_OBJECT
public:
    explicit RestoreHook(QWidget* designer);

signals:
    void restored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace parvello
