#include "editor/core/picture_document.h"

#include "imaging/ops/canvas.h"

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
    m_history.clear();
    m_state = m_nextState++;
    m_loadedState = m_state;
    m_savedState = m_state;
}

void PictureDocument::makeNewCanvas() {
    m_picture = resizeCanvas(m_picture, NewCanvasSide, NewCanvasSide, White);
    m_state = m_nextState++;
}

Status PictureDocument::beginChange() {
    const Status kept = m_history.record(m_picture, m_state);
    if (kept)
        m_state = m_nextState++;
    return kept;
}

Status PictureDocument::step(Direction direction) {
    const bool back = direction == Direction::Back;
    if (back ? !m_history.canUndo() : !m_history.canRedo())
        return {};
    auto other = back ? m_history.undo(m_picture, m_state) : m_history.redo(m_picture, m_state);
    if (!other)
        return other.error();
    m_picture = std::move(other->picture);
    m_state = other->state;
    return {};
}

Picture PictureDocument::copy(const std::optional<PixelRect>& selection) const {
    if (selects(selection, m_picture))
        return copyRegion(m_picture, *selection);
    return m_picture;
}

Result<std::optional<Picture>> PictureDocument::cut(const std::optional<PixelRect>& selection) {
    if (!selects(selection, m_picture))
        return std::optional<Picture>();
    Picture part = copyRegion(m_picture, *selection);
    const Status kept = beginChange();
    if (!kept)
        return kept.error();
    fillRegion(m_picture, *selection, White);
    return std::optional<Picture>(std::move(part));
}

Status PictureDocument::paste(const Picture& clip) {
    return apply([&clip](Picture& picture) { picture = clip; });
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
    return apply([&](Picture& picture) { picture = copyRegion(picture, *selection); });
}

Status PictureDocument::apply(const std::function<void(Picture&)>& change) {
    const Status kept = beginChange();
    if (kept)
        change(m_picture);
    return kept;
}

} // namespace parvello
