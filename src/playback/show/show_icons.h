#pragma once

// The small pictures on the player's buttons, drawn in code.

#include <QIcon>

namespace parvello {

enum class ShowIcon { Play, Pause, First, Previous, Next, Last };

QIcon showIcon(ShowIcon which);

} // namespace parvello
