/*
 * Translates a Qt key code into a player command, with several keys sharing one command; a key
 * without a command gives None, which lets the caller pass it on.
 */
#include "playback/show/show_keys.h"

#include <Qt>

namespace parvello {

ShowCommand commandForKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_End:
        return ShowCommand::Last;
    case Qt::Key_Home:
        return ShowCommand::First;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
        return ShowCommand::Previous;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return ShowCommand::Next;
    case Qt::Key_X:
        return ShowCommand::Quit;
    default:
        return ShowCommand::None;
    }
}

} // namespace parvello
