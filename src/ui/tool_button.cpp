/*
 * Puts an action on a tool bar and sets up the button the bar makes for it.
 */
#include "ui/tool_button.h"

#include <QAction>
#include <QToolBar>

namespace parvello {

void addToolButton(QToolBar* bar, QAction* action, const char* buttonName) {
    bar->addAction(action);
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setAccessibleName(action->toolTip());
        // With TabFocus a mouse click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
    }
}

} // namespace parvello
