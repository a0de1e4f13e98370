#include "ui/busy_bar.h"

#include <QAbstractAnimation>
#include <QProgressBar>

namespace parvello {

void showBusy(QProgressBar* bar) {
    bar->setRange(0, 0);
}

void endBusy(QProgressBar* bar, int minimum, int maximum, int value) {
    bar->setRange(minimum, maximum);
    bar->setValue(value);
    // The style's animation is a child of the bar it moves; the style forgets it once it is gone
    // and starts a new one the next time the bar is busy.
    const auto animations = bar->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly);
    for (QAbstractAnimation* animation : animations)
        delete animation;
}

} // namespace parvello
