#include "editor/core/undo_history.h"

namespace parvello {

Status UndoHistory::push(Stack& stack, const Picture& picture, std::uint64_t state) {
    const Status stored = stack.pictures.append(picture);
    if (stored)
        stack.states.push_back(state);
    return stored;
}

Result<PictureState> UndoHistory::pop(Stack& stack) {
    const int last = stack.pictures.count() - 1;
    PictureState out;
    const Status loaded = stack.pictures.load(last, out.picture);
    if (!loaded)
        return loaded.error();
    out.state = stack.states.back();
    stack.pictures.remove(last);
    stack.states.pop_back();
    return out;
}

Status UndoHistory::record(const Picture& before, std::uint64_t state) {
    m_redo.pictures.clear();
    m_redo.states.clear();
    if (static_cast<int>(m_undo.states.size()) >= m_limit) {
        m_undo.pictures.remove(0);
        m_undo.states.erase(m_undo.states.begin());
    }
    return push(m_undo, before, state);
}

Result<PictureState> UndoHistory::step(Stack& from, Stack& to, const Picture& current,
                                       std::uint64_t state) {
    if (from.states.empty())
        return Error{"There is nothing to go back to."};
    // The current picture is stored first: should that fail, both stacks stay as they were.
    const Status kept = push(to, current, state);
    if (!kept)
        return kept.error();
    auto picture = pop(from);
    if (!picture) {
        to.pictures.remove(to.pictures.count() - 1);
        to.states.pop_back();
    }
    return picture;
}

Result<PictureState> UndoHistory::undo(const Picture& current, std::uint64_t state) {
    return step(m_undo, m_redo, current, state);
}

Result<PictureState> UndoHistory::redo(const Picture& current, std::uint64_t state) {
    return step(m_redo, m_undo, current, state);
}

void UndoHistory::clear() {
    m_undo.pictures.clear();
    m_undo.states.clear();
    m_redo.pictures.clear();
    m_redo.states.clear();
}

} // namespace parvello
