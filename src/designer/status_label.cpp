/*
 * A plain-text label that asks its layout for no width and repeats its note as a tool tip.
 */
#include "designer/status_label.h"

#include "ui/plain_message.h"

namespace parvello {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setContentsMargins(6, 0, 6, 0);
    // Notes name files, which may hold anything.
    setTextFormat(Qt::PlainText);
}

void StatusLabel::setNote(const QString& text) {
    setText(text);
    setToolTip(plainToolTip(text));
}

QSize StatusLabel::sizeHint() const {
    // Only the width is given up; the height still follows QLabel's own hint.
    return {0, QLabel::sizeHint().height()};
}

QSize StatusLabel::minimumSizeHint() const {
    return sizeHint();
}

} // namespace parvello
