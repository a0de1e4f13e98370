#include "editor/core/undo_history.h"

#include <utility>

namespace parvello {

int UndoHistory::storeIndex(const Stack& stack, std::size_t step) {
    int index = 0;
    for (std::size_t i = 0; i < step; ++i)
        if (stack.steps[i].hasPicture && !stack.steps[i].held)
            ++index;
    return index;
}

void UndoHistory::push(Stack& stack, std::optional<Picture> picture,
                       const AnnotationList& annotations, std::uint64_t state) {
    const bool hasPicture = picture.has_value();
    stack.steps.push_back(Step{hasPicture, std::move(picture), annotations, state});
}

Result<PictureState> UndoHistory::pop(Stack& stack) {
    PictureState out;
    Step& last = stack.steps.back();
    if (last.held) {
        out.picture = std::move(*last.held);
    } else if (last.hasPicture) {
        Picture picture;
        const Status loaded = stack.pictures.load(stack.pictures.count() - 1, picture);
        if (!loaded)
            return loaded.error();
        stack.pictures.remove(stack.pictures.count() - 1);
        out.picture = std::move(picture);
    }
    out.annotations = std::move(last.annotations);
    out.state = last.state;
    stack.steps.pop_back();
    return out;
}

void UndoHistory::dropFirst(Stack& stack) {
    const Step& first = stack.steps.front();
    if (first.hasPicture && !first.held)
        stack.pictures.remove(0);
    stack.steps.erase(stack.steps.begin());
}

void UndoHistory::storeHeld(Stack& stack, std::size_t keep) {
    for (std::size_t i = 0; i < keep && i < stack.steps.size(); ++i) {
        Step& s = stack.steps[i];
        if (!s.held)
            continue;
        // Stored pictures keep the order of their steps, so only a picture with nothing stored
        // after it may go in: behind a step the store refused, the rest stay in memory too.
        if (storeIndex(stack, i) != stack.pictures.count())
            return;
        const Status stored = stack.pictures.appendUncached(*s.held);
        if (!stored) {
            if (m_storeFailure.empty())
                m_storeFailure = stored.error().message;
            return;
        }
        m_spare = std::move(*s.held);
        s.held.reset();
    }
}

void UndoHistory::limitMemory(Stack& stack) {
    const auto heldBytes = [&stack] {
        std::size_t bytes = 0;
        // The newest step is held by design, not for want of the store.
        for (std::size_t i = 0; i + 1 < stack.steps.size(); ++i)
            if (stack.steps[i].held)
                bytes += stack.steps[i].held->bytes().size();
        return bytes;
    };
    while (stack.steps.size() > 1 && heldBytes() > m_memoryLimit)
        dropFirst(stack);
}

void UndoHistory::prepareRecord() {
    storeHeld(m_undo, m_undo.steps.size());
}

Status UndoHistory::record(std::optional<Picture> before, const AnnotationList& annotations,
                           std::uint64_t state) {
    m_redo.pictures.clear();
    m_redo.steps.clear();
    prepareRecord();
    if (static_cast<int>(m_undo.steps.size()) >= m_limit)
        dropFirst(m_undo);
    push(m_undo, std::move(before), annotations, state);
    limitMemory(m_undo);
    return {};
}

Result<PictureState> UndoHistory::step(Stack& from, Stack& to, Picture& current,
                                       const AnnotationList& annotations, std::uint64_t state) {
    if (from.steps.empty())
        return Error{"There is nothing to go back to."};
    // A step without a picture changed the annotations alone: the picture is the same on both
    // sides, and the way back needs none either.
    const bool withPicture = from.steps.back().hasPicture;
    auto other = pop(from);
    if (!other)
        return other;
    // The step that was newest in memory makes way for the one pushed now; its memory is not
    // kept for later here, where no command is coming.
    storeHeld(to, to.steps.size());
    m_spare = Picture();
    if (withPicture) {
        push(to, std::move(current), annotations, state);
    } else {
        push(to, std::nullopt, annotations, state);
        other->picture = std::move(current);
    }
    limitMemory(to);
    return other;
}

Result<PictureState> UndoHistory::undo(Picture& current, const AnnotationList& annotations,
                                       std::uint64_t state) {
    return step(m_undo, m_redo, current, annotations, state);
}

Result<PictureState> UndoHistory::redo(Picture& current, const AnnotationList& annotations,
                                       std::uint64_t state) {
    return step(m_redo, m_undo, current, annotations, state);
}

void UndoHistory::clear() {
    m_spare = Picture();
    m_undo.pictures.clear();
    m_undo.steps.clear();
    m_redo.pictures.clear();
    m_redo.steps.clear();
}

std::optional<std::string> UndoHistory::takeNotice() {
    if (m_storeFailure.empty() || m_noticeGiven)
        return std::nullopt;
    m_noticeGiven = true;
    return m_storeFailure +
           "\n\nUndo steps are kept in memory instead; the oldest are dropped when they take too "
           "much.";
}

} // namespace parvello
