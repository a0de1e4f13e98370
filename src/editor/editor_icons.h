#pragma once

// The pictures of the editor's own tool buttons, drawn in code like the designer's.

#include <QIcon>

namespace parvello {

enum class EditorIcon {
    Cut,
    Crop,
    ZoomFit,
    ZoomWidth,
    Select,
    Hand,
    Zoom,
    Undo,
    RotateLeft,
    RotateRight
};

QIcon editorIcon(EditorIcon which);

} // namespace parvello
