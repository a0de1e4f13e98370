/*
 * Forwards the designer's requests to the editor window, moving the picture in and returning the
 * optional result unchanged.
 */
#include "app/designer_slide_editor.h"

#include "editor/editor_window.h"

#include <utility>

namespace parvello {

std::optional<Picture> DesignerSlideEditor::editSlide(Picture picture) {
    return m_editor.editSlide(std::move(picture));
}

void DesignerSlideEditor::restoreIfMinimised() {
    m_editor.restoreIfMinimised();
}

} // namespace parvello
