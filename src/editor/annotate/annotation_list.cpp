/*
 * Works on copies of an annotation list whose order is the drawing order, leaving the caller's
 * list untouched.
 */
#include "editor/annotate/annotation_list.h"

#include <algorithm>
#include <utility>

namespace parvello {

AnnotationList withoutAnnotation(AnnotationList list, std::size_t index) {
    if (index < list.size())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return list;
}

AnnotationList broughtForward(AnnotationList list, std::size_t index) {
    if (index + 1 < list.size())
        std::swap(list[index], list[index + 1]);
    return list;
}

// Markers numbered 2 and 5 with flattenedSteps at 3 give 6; without markers the result is 4. Gaps
// in the numbering are not filled.
int nextStepNumber(const AnnotationList& list, int flattenedSteps) {
    int highest = flattenedSteps;
    for (const Annotation& a : list)
        if (a.kind == AnnotationKind::StepMarker)
            highest = std::max(highest, a.number);
    return highest + 1;
}

} // namespace parvello
