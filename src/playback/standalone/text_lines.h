#pragma once

// Messages broken into lines that fit a width: the player's messages name files, and paths
// can be longer than a window is wide.

#include <string>
#include <string_view>
#include <vector>

namespace parvello::play {

// Breaks at line feeds, and at spaces before a line passes `maxChars`; a word longer than a
// line is cut. `maxChars` below 1 counts as 1.
std::vector<std::string> wrapText(std::string_view text, int maxChars);

} // namespace parvello::play
