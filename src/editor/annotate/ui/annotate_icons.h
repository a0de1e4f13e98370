#pragma once

// The annotation tools' icons, drawn by the same code that draws the annotations.

#include "editor/annotate/annotation.h"

#include <QIcon>
#include <optional>

namespace parvello {

// The icon of a tool: a kind, or none for picking.
QIcon annotateIcon(std::optional<AnnotationKind> kind);
// A square of the colour, for the colour button.
QIcon colourIcon(Rgb colour);

} // namespace parvello
