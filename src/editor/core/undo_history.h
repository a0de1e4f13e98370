#pragma once

// The editor's undo and redo steps. Every step is a whole picture; all but the one in use are
// kept in the temporary-file picture store, so memory stays flat however many steps there are.
// Each picture carries the number of the document state it belongs to, so the document can tell
// whether undoing brought it back to a state it was saved or loaded in.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/core/picture_store.h"

#include <cstdint>
#include <vector>

namespace parvello {

struct PictureState {
    Picture picture;
    std::uint64_t state = 0;
};

class UndoHistory {
public:
    static constexpr int DefaultLimit = 20;

    explicit UndoHistory(int limit = DefaultLimit) : m_limit(limit < 1 ? 1 : limit) {}

    bool canUndo() const { return !m_undo.states.empty(); }
    bool canRedo() const { return !m_redo.states.empty(); }
    int undoCount() const { return static_cast<int>(m_undo.states.size()); }

    // Keeps the picture as it was before a change and forgets the steps that were undone. The
    // oldest step goes when the limit is reached.
    Status record(const Picture& before, std::uint64_t state);
    // Gives back the picture of the last step; `current` becomes the first step to redo.
    Result<PictureState> undo(const Picture& current, std::uint64_t state);
    // The reverse of undo.
    Result<PictureState> redo(const Picture& current, std::uint64_t state);
    void clear();

private:
    struct Stack {
        PictureStore pictures;
        std::vector<std::uint64_t> states;
    };
    static Status push(Stack& stack, const Picture& picture, std::uint64_t state);
    static Result<PictureState> pop(Stack& stack);
    Result<PictureState> step(Stack& from, Stack& to, const Picture& current, std::uint64_t state);

    int m_limit;
    Stack m_undo;
    Stack m_redo;
};

} // namespace parvello
