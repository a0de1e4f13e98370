#pragma once

// The pictures of the designer's tool buttons and the program's icon, drawn in code so they
// scale cleanly and need no files.

#include <QIcon>

namespace parvello {

enum class ToolIcon {
    Open,
    Save,
    Print,
    Add,
    Scan,
    Capture,
    Paste,
    Copy,
    View,
    Mail,
    Delete,
    MoveDown,
    MoveUp,
    Play,
    Exit,
};

QIcon toolIcon(ToolIcon which);
// A slide on a projection screen: the notification-area icon and the windows' icon.
QIcon programIcon();

} // namespace parvello
