#pragma once

// The picture the editor works on, with its undo history and the record of whether it changed.
// Every command that changes the picture goes through here, so the undo copy is made in one
// place. Selections are rectangles in picture pixels; the view owns them and passes them in.

#include "editor/core/undo_history.h"
#include "imaging/ops/region.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace parvello {

class PictureDocument {
public:
    static constexpr int NewCanvasSide = 300;

    PictureDocument();

    const Picture& picture() const { return m_picture; }

    // Puts a picture in without an undo step (a file, a scan, a slide): the history starts anew
    // and the picture counts as unchanged and saved.
    void load(Picture picture);
    // Cuts or extends the canvas to 300 x 300 (new area white), without an undo step.
    void makeNewCanvas();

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

private:
    enum class Direction { Back, Forward };
    Status step(Direction direction);
    Status beginChange();

    Picture m_picture;
    UndoHistory m_history;
    std::uint64_t m_nextState = 1;
    std::uint64_t m_state = 0;
    std::uint64_t m_loadedState = 0;
    std::uint64_t m_savedState = 0;
};

} // namespace parvello
