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
// A letter on a filled box, for texts drawn on a box.
QIcon textBoxIcon();
// A shape pressed into the picture below it, for flattening.
QIcon flattenIcon();

} // namespace parvello
