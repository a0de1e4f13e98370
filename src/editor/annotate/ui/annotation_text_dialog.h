#pragma once

// Asks for the text of a text annotation: several lines, Tab moving on to the buttons and
// Ctrl+Return taking the text, so it is used from the keyboard alone.

#include <QString>
#include <optional>

class QWidget;

namespace parvello {

// Nothing when the user cancelled.
std::optional<QString> askAnnotationText(QWidget* parent, const QString& initial);

} // namespace parvello
