#pragma once

// Tool bar buttons every window makes the same way.

class QAction;
class QToolBar;

namespace parvello {

// Adds the command's button, named after it and read out by its hint. Many commands live only on
// the tool bar, so its buttons take part in the Tab order.
void addToolButton(QToolBar* bar, QAction* action, const char* buttonName);

} // namespace parvello
