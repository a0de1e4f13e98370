#include "editor/core/undo_history.h"

namespace parvello {

Status UndoHistory::push(Stack& stack, const Picture* picture, const AnnotationList& annotations,
                         std::uint64_t state) {
    if (picture) {
        const Status stored = stack.pictures.append(*picture);
        if (!stored)
            return stored;
    }
    stack.steps.push_back(Step{picture != nullptr, annotations, state});
    return {};
}

Result<PictureState> UndoHistory::pop(Stack& stack) {
    PictureState out;
    const Step& last = stack.steps.back();
    if (last.hasPicture) {
        Picture picture;
        const Status loaded = stack.pictures.load(stack.pictures.count() - 1, picture);
        if (!loaded)
            return loaded.error();
        out.picture = std::move(picture);
    }
    out.annotations = last.annotations;
    out.state = last.state;
    dropLast(stack);
    return out;
}

void UndoHistory::dropLast(Stack& stack) {
    if (stack.steps.back().hasPicture)
        stack.pictures.remove(stack.pictures.count() - 1);
    stack.steps.pop_back();
}

Status UndoHistory::record(const Picture* before, const AnnotationList& annotations,
                           std::uint64_t state) {
    m_redo.pictures.clear();
    m_redo.steps.clear();
    if (static_cast<int>(m_undo.steps.size()) >= m_limit) {
        if (m_undo.steps.front().hasPicture)
            m_undo.pictures.remove(0);
        m_undo.steps.erase(m_undo.steps.begin());
    }
    return push(m_undo, before, annotations, state);
}

Result<PictureState> UndoHistory::step(Stack& from, Stack& to, const Picture& current,
                                       const AnnotationList& annotations, std::uint64_t state) {
    if (from.steps.empty())
        return Error{"There is nothing to go back to."};
    // A step without a picture changed the annotations alone: the picture is the same on both
    // sides, and the way back needs none either.
    const bool withPicture = from.steps.back().hasPicture;
    // The current state is stored first: should that fail, both stacks stay as they were.
    const Status kept = push(to, withPicture ? &current : nullptr, annotations, state);
    if (!kept)
        return kept.error();
    auto other = pop(from);
    if (!other)
        dropLast(to);
    return other;
}

Result<PictureState> UndoHistory::undo(const Picture& current, const AnnotationList& annotations,
                                       std::uint64_t state) {
    return step(m_undo, m_redo, current, annotations, state);
}

Result<PictureState> UndoHistory::redo(const Picture& current, const AnnotationList& annotations,
                                       std::uint64_t state) {
    return step(m_redo, m_undo, current, annotations, state);
}

void UndoHistory::clear() {
    m_undo.pictures.clear();
    m_undo.steps.clear();
    m_redo.pictures.clear();
    m_redo.steps.clear();
}

} // namespace parvello
