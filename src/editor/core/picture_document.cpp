/*
 * Keeps the picture, its annotations and the undo history in step with each other. An undoable
 * change records the old state first, then takes a new state number, and only then alters the
 * picture or the list. Changes made in place go through beginChange(), which copies the picture
 * for the history, while replace() moves the old picture there. Comparing state numbers tells
 * whether undo came back to the loaded or saved state.
 */
#include "editor/core/picture_document.h"

#include "imaging/ops/canvas.h"

#include <algorithm>
#include <utility>

namespace parvello {

namespace {

constexpr Rgb White{255, 255, 255};

bool selects(const std::optional<PixelRect>& selection, const Picture& picture) {
    return selection && clipToPicture(*selection, picture.width(), picture.height());
}

} // namespace

PictureDocument::PictureDocument() : m_picture(1, 1) {
    m_picture.fill(White);
}

void PictureDocument::load(Picture picture) {
    m_picture = std::move(picture);
    m_annotations.clear();
    m_flattenedSteps = 0;
    m_history.clear();
    m_state = m_nextState++;
    m_loadedState = m_state;
    m_savedState = m_state;
}

void PictureDocument::makeNewCanvas() {
    // The annotations go into the pixels first, so that the resize cuts them or keeps them
    // together with the picture.
    drawAnnotations();
    m_picture = resizeCanvas(m_picture, NewCanvasSide, NewCanvasSide, White);
    m_state = m_nextState++;
}

Status PictureDocument::beginChange() {
    // The change works on the picture in place: the step needs a copy of it.
    const Status kept = m_history.record(std::optional<Picture>(m_picture), m_annotations, m_state);
    if (!kept)
        return kept;
    m_state = m_nextState++;
    // Drawn only after record() has kept the list and the bare pixels, so undo brings the
    // annotations back as separate objects.
    drawAnnotations();
    return kept;
}

void PictureDocument::drawAnnotations() {
    if (m_annotations.empty() || !m_flattener)
        return;
    m_flattener(m_picture, m_annotations);
    // The step numbers are read from the list, so this has to come before it is cleared.
    noteFlattenedSteps();
    m_annotations.clear();
}

void PictureDocument::noteFlattenedSteps() {
    // The highest number counts, not how many markers there are: markers 2 and 5 after an earlier
    // 3 give 5.
    for (const Annotation& a : m_annotations)
        if (a.kind == AnnotationKind::StepMarker)
            m_flattenedSteps = std::max(m_flattenedSteps, a.number);
}

Picture PictureDocument::flattenedPicture() const {
    Picture out = m_picture;
    if (!m_annotations.empty() && m_flattener)
        m_flattener(out, m_annotations);
    return out;
}

Status PictureDocument::changeAnnotations(AnnotationList annotations) {
    if (annotations == m_annotations)
        return {};
    // Passing no picture marks the step as one of annotations alone, which spares a copy of the
    // pixels.
    const Status kept = m_history.record(std::nullopt, m_annotations, m_state);
    if (!kept)
        return kept;
    m_state = m_nextState++;
    m_annotations = std::move(annotations);
    return kept;
}

Status PictureDocument::flattenAnnotations() {
    if (m_annotations.empty() || !m_flattener)
        return {};
    return beginChange();
}

Status PictureDocument::step(Direction direction) {
    const bool back = direction == Direction::Back;
    if (back ? !m_history.canUndo() : !m_history.canRedo())
        return {};
    auto other = back ? m_history.undo(m_picture, m_annotations, m_state)
                      : m_history.redo(m_picture, m_annotations, m_state);
    if (!other)
        return other.error();
    // On success there is a picture for either kind of step: the step's own, or the current one
    // handed back when only annotations changed.
    m_picture = std::move(*other->picture);
    m_annotations = std::move(other->annotations);
    // The old number returns instead of a new one being taken: a load gives 1, an edit 2, and undo
    // 1 again, which equals the loaded state.
    m_state = other->state;
    return {};
}

Picture PictureDocument::copy(const std::optional<PixelRect>& selection) const {
    Picture whole = flattenedPicture();
    if (selects(selection, whole))
        return copyRegion(whole, *selection);
    return whole;
}

Result<std::optional<Picture>> PictureDocument::cut(const std::optional<PixelRect>& selection) {
    if (!selects(selection, m_picture))
        return std::optional<Picture>();
    const Status kept = beginChange();
    if (!kept)
        return kept.error();
    // Copied after beginChange(), so the part shows the annotations, and before the fill, which
    // would leave only white.
    Picture part = copyRegion(m_picture, *selection);
    fillRegion(m_picture, *selection, White);
    return std::optional<Picture>(std::move(part));
}

Status PictureDocument::paste(const Picture& clip) {
    return replace(clip);
}

Status PictureDocument::pasteToRect(const Picture& clip,
                                    const std::optional<PixelRect>& selection) {
    if (!selection || selection->isEmpty())
        return paste(clip);
    return apply([&](Picture& picture) { drawStretched(picture, clip, *selection); });
}

Status PictureDocument::pasteAt(const Picture& clip, int x, int y) {
    return apply([&](Picture& picture) { drawPicture(picture, clip, x, y); });
}

Status PictureDocument::crop(const std::optional<PixelRect>& selection) {
    if (!selects(selection, m_picture))
        return {};
    // The part is complete before replace() moves m_picture into the history.
    return replace(copyRegion(m_annotations.empty() ? m_picture : flattenedPicture(), *selection));
}

Status PictureDocument::apply(const std::function<void(Picture&)>& change) {
    const Status kept = beginChange();
    if (kept)
        change(m_picture);
    return kept;
}

Status PictureDocument::replace(Picture result) {
    const Status kept = m_history.record(std::move(m_picture), m_annotations, m_state);
    if (!kept)
        return kept;
    m_state = m_nextState++;
    // The result was made from the picture with its annotations drawn in.
    noteFlattenedSteps();
    m_annotations.clear();
    m_picture = std::move(result);
    return kept;
}

} // namespace parvello
