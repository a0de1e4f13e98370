#pragma once

// The editor's undo and redo steps. A step that changed the picture keeps the whole picture; all
// but the one in use are kept in the temporary-file picture store, so memory stays flat however
// many steps there are. A step that changed only the annotations keeps them alone: the picture on
// both sides of it is the same. Each step carries the number of the document state it belongs
// to, so the document can tell whether undoing brought it back to a state it was saved or loaded
// in.

#include "editor/annotate/annotation.h"
#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/picture_store.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace parvello {

struct PictureState {
    // Empty when the step left the picture as it was.
    std::optional<Picture> picture;
    AnnotationList annotations;
    std::uint64_t state = 0;
};

class UndoHistory {
public:
    static constexpr int DefaultLimit = 20;

    explicit UndoHistory(int limit = DefaultLimit) : m_limit(limit < 1 ? 1 : limit) {}

    bool canUndo() const { return !m_undo.steps.empty(); }
    bool canRedo() const { return !m_redo.steps.empty(); }
    int undoCount() const { return static_cast<int>(m_undo.steps.size()); }

    // Keeps the picture and annotations as they were before a change and forgets the steps that
    // were undone. The oldest step goes when the limit is reached. Without a picture, the change
    // leaves the picture alone.
    Status record(const Picture* before, const AnnotationList& annotations, std::uint64_t state);
    // Gives back the last step; the current picture and annotations become the first step to
    // redo. The current picture is kept only when the step gives back a picture of its own.
    Result<PictureState> undo(const Picture& current, const AnnotationList& annotations,
                              std::uint64_t state);
    // The reverse of undo.
    Result<PictureState> redo(const Picture& current, const AnnotationList& annotations,
                              std::uint64_t state);
    void clear();

private:
    struct Step {
        bool hasPicture = false;
        AnnotationList annotations;
        std::uint64_t state = 0;
    };
    struct Stack {
        PictureStore pictures; // one for each step that has a picture, in the same order
        std::vector<Step> steps;
    };
    static Status push(Stack& stack, const Picture* picture, const AnnotationList& annotations,
                       std::uint64_t state);
    static Result<PictureState> pop(Stack& stack);
    static void dropLast(Stack& stack);
    Result<PictureState> step(Stack& from, Stack& to, const Picture& current,
                              const AnnotationList& annotations, std::uint64_t state);

    int m_limit;
    Stack m_undo;
    Stack m_redo;
};

} // namespace parvello
