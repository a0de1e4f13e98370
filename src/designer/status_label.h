#pragma once

// The status line's note beside the progress bar. It takes the room the window has left and
// asks for none, so that a long note never widens the window; what does not fit is cut off on
// screen, and the hint and screen readers give the whole text.

#include <QLabel>

namespace parvello {

class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    void setNote(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace parvello
