#pragma once

// Lets the designer open a slide's picture in the editor window.

#include "designer/slide_editor.h"

namespace parvello {

class EditorWindow;

class DesignerSlideEditor : public SlideEditor {
public:
    explicit DesignerSlideEditor(EditorWindow& editor) : m_editor(editor) {}

    std::optional<Picture> editSlide(Picture picture) override;
    void restoreIfMinimised() override;

private:
    EditorWindow& m_editor;
};

} // namespace parvello
