#pragma once

// The seconds left before a delayed capture, shown large at the top of the primary screen, so a
// user without a notification area sees the countdown too. It never takes the focus: the menu
// the user is opening for the capture must stay open.

#include <QWidget>

namespace parvello {

class CountdownBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountdownBadge(QWidget* parent = nullptr);

    // Shows the number, or hides the badge at 0 so that it is gone before the screen is read.
    void showSeconds(int secondsLeft);
    int seconds() const { return m_seconds; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_seconds = 0;
};

} // namespace parvello
