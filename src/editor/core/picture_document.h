#pragma once

// The picture the editor works on, with the annotations drawn over it, its undo history and the
// record of whether it changed. Every command that changes the picture or the annotations goes
// through here, so the undo copy is made in one place. Selections are rectangles in picture
// pixels; the view owns them and passes them in.
//
// Annotations are drawn into the pixels by the drawing side, handed in as the flattener: before
// any command changes the picture itself, in the same undo step, so that what the user saw is
// what the command works on.

#include "editor/annotate/annotation.h"
#include "editor/core/undo_history.h"
#include "imaging/ops/region.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace parvello {

class PictureDocument {
public:
    static constexpr int NewCanvasSide = 300;

    PictureDocument();

    const Picture& picture() const { return m_picture; }
    const AnnotationList& annotations() const { return m_annotations; }

    using Flattener = std::function<void(Picture&, const AnnotationList&)>;
    void setFlattener(Flattener flattener) { m_flattener = std::move(flattener); }
    // The picture with its annotations drawn in, for what leaves the editor.
    Picture flattenedPicture() const;
    // The annotations as they should be now, as one undo step; the picture stays.
    Status changeAnnotations(AnnotationList annotations);
    // Draws the annotations into the picture as one undo step; nothing without annotations.
    Status flattenAnnotations();
    // Step markers drawn into the picture since it was put in, so numbering goes on after them.
    int flattenedSteps() const { return m_flattenedSteps; }

    // Puts a picture in without an undo step (a file, a scan, a slide): the history starts anew,
    // the annotations are gone and the picture counts as unchanged and saved.
    void load(Picture picture);
    // Cuts or extends the canvas to 300 x 300 (new area white), without an undo step.
    void makeNewCanvas();

    // A number that changes with every change to the picture or the annotations.
    std::uint64_t state() const { return m_state; }
    // Whether the picture differs from what was put in by load(); undoing back to it counts as
    // unchanged.
    bool isChangedSinceLoad() const { return m_state != m_loadedState; }
    // Whether the picture differs from what was last saved or loaded.
    bool hasUnsavedChanges() const { return m_state != m_savedState; }
    void markSaved() { m_savedState = m_state; }

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    Status undo() { return step(Direction::Back); }
    Status redo() { return step(Direction::Forward); }

    // The selected part (the whole picture without a selection), for the clipboard.
    Picture copy(const std::optional<PixelRect>& selection) const;
    // With a selection: its part, the area then filled with white. Without one: nothing, and no
    // undo step.
    Result<std::optional<Picture>> cut(const std::optional<PixelRect>& selection);
    // The clipboard's picture replaces the whole picture.
    Status paste(const Picture& clip);
    // The clipboard's picture stretched into the selection; without a selection, as paste().
    Status pasteToRect(const Picture& clip, const std::optional<PixelRect>& selection);
    // The clipboard's picture unscaled with its top-left corner at a pixel.
    Status pasteAt(const Picture& clip, int x, int y);
    // Keeps only the selected part. Without a selection nothing changes and no step is made.
    Status crop(const std::optional<PixelRect>& selection);

    // A change made by a command that lives elsewhere (the image commands): `change` gets the
    // picture after the undo copy has been kept.
    Status apply(const std::function<void(Picture&)>& change);
    // A command's result, made from flattenedPicture(), becomes the picture; the picture before
    // becomes the undo step as it is, without a copy.
    Status replace(Picture result);
    // Work to do before the next change, to be done while a command's operation runs on a
    // worker thread: it leaves the document as the interface thread sees it.
    void prepareChange() { m_history.prepareRecord(); }
    // Memory to make the copy a command works on in, once prepareChange() has run; see
    // UndoHistory::takeSpare().
    Picture takeSpareBuffer() { return m_history.takeSpare(); }
    // Once, when undo steps had to be kept in memory: what the user should know.
    std::optional<std::string> takeHistoryNotice() { return m_history.takeNotice(); }

private:
    enum class Direction { Back, Forward };
    Status step(Direction direction);
    // Keeps the undo step of a change to the picture, the annotations then drawn into it.
    Status beginChange();
    void drawAnnotations();
    void noteFlattenedSteps();

    Picture m_picture;
    AnnotationList m_annotations;
    Flattener m_flattener;
    int m_flattenedSteps = 0;
    UndoHistory m_history;
    std::uint64_t m_nextState = 1;
    std::uint64_t m_state = 0;
    std::uint64_t m_loadedState = 0;
    std::uint64_t m_savedState = 0;
};

} // namespace parvello
