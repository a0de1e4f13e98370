#include "designer/status_label.h"

namespace parvello {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setContentsMargins(6, 0, 6, 0);
}

void StatusLabel::setNote(const QString& text) {
    setText(text);
    setToolTip(text);
}

QSize StatusLabel::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

QSize StatusLabel::minimumSizeHint() const {
    return sizeHint();
}

} // namespace parvello
