#pragma once

// The editor's undo and redo steps. A step that changed the picture keeps the whole picture; the
// newest step of each direction stays in memory, where it is taken over without a copy and given
// back without reading, and the others go to the temporary-file picture store, so memory stays
// flat however many steps there are. When the store cannot take a picture (its disk is full, its
// folder cannot be written), the step stays in memory instead, within a limit beyond which the
// oldest steps are dropped; the history then has a notice for the user, once. A step that changed
// only the annotations keeps them alone: the picture on both sides of it is the same. Each step
// carries the number of the document state it belongs to, so the document can tell whether
// undoing brought it back to a state it was saved or loaded in.

#include "editor/annotate/annotation.h"
#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/picture_store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
    // How many bytes of pictures the store could not take may stay in memory.
    static constexpr std::size_t DefaultMemoryLimit = std::size_t{512} << 20;

    explicit UndoHistory(int limit = DefaultLimit, std::size_t memoryLimit = DefaultMemoryLimit)
        : m_limit(limit < 1 ? 1 : limit), m_memoryLimit(memoryLimit) {}

    bool canUndo() const { return !m_undo.steps.empty(); }
    bool canRedo() const { return !m_redo.steps.empty(); }
    int undoCount() const { return static_cast<int>(m_undo.steps.size()); }
    int redoCount() const { return static_cast<int>(m_redo.steps.size()); }

    // Keeps the picture (taken over) and annotations as they were before a change and forgets
    // the steps that were undone. The oldest step goes when the limit is reached. Without a
    // picture, the change leaves the picture alone.
    Status record(std::optional<Picture> before, const AnnotationList& annotations,
                  std::uint64_t state);
    // Puts the pictures held in memory into the store ahead of the next record(), so that it
    // only takes its picture over. It changes no step and may run on a worker thread while the
    // interface thread only asks canUndo() and canRedo().
    void prepareRecord();
    // Gives back the last step; the current picture and annotations become the first step to
    // redo. On success the current picture is taken over and the result's picture is the one to
    // show: the step's own, or the current one handed back when the step changed only the
    // annotations. On failure nothing changes.
    Result<PictureState> undo(Picture& current, const AnnotationList& annotations,
                              std::uint64_t state);
    // The reverse of undo.
    Result<PictureState> redo(Picture& current, const AnnotationList& annotations,
                              std::uint64_t state);
    void clear();

    // The memory of the last picture prepareRecord() put into the store, to be filled again
    // rather than fresh memory (which the system hands out page by page); empty when there is
    // none. Call it where prepareRecord() runs.
    Picture takeSpare() { return std::move(m_spare); }

    // Once, after the store first failed to take a picture: what the user should know.
    std::optional<std::string> takeNotice();

private:
    struct Step {
        bool hasPicture = false;
        // The picture while it is not in the store.
        std::optional<Picture> held;
        AnnotationList annotations;
        std::uint64_t state = 0;
    };
    struct Stack {
        PictureStore pictures; // the stored pictures of the steps, in the same order
        std::vector<Step> steps;
    };
    static int storeIndex(const Stack& stack, std::size_t step);
    void push(Stack& stack, std::optional<Picture> picture, const AnnotationList& annotations,
              std::uint64_t state);
    static Result<PictureState> pop(Stack& stack);
    static void dropFirst(Stack& stack);
    // Writes the held pictures of the steps before `keep` (an index into the steps) to the store;
    // those the store refuses stay held.
    void storeHeld(Stack& stack, std::size_t keep);
    // Drops the oldest steps while the pictures held for want of the store pass the limit; the
    // newest step always stays.
    void limitMemory(Stack& stack);
    Result<PictureState> step(Stack& from, Stack& to, Picture& current,
                              const AnnotationList& annotations, std::uint64_t state);

    int m_limit;
    std::size_t m_memoryLimit;
    Stack m_undo;
    Stack m_redo;
    Picture m_spare;
    std::string m_storeFailure;
    bool m_noticeGiven = false;
};

} // namespace parvello
