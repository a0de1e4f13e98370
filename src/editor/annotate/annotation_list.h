#pragma once

// Edits of a whole list of annotations: each gives the list as it should be afterwards, so the
// document can keep the one before as an undo step.

#include "editor/annotate/annotation.h"

#include <cstddef>

namespace parvello {

// The list without the annotation at `index`.
AnnotationList withoutAnnotation(AnnotationList list, std::size_t index);
// The annotation at `index` one place higher (drawn later); the topmost stays where it is.
AnnotationList broughtForward(AnnotationList list, std::size_t index);
// The number the next step marker carries: one above the highest on the picture.
int nextStepNumber(const AnnotationList& list, int flattenedSteps);

} // namespace parvello
