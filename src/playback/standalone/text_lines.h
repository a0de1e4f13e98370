#pragma once

// The player's texts are UTF-8: file names and messages broken into lines that fit a width
// (paths can be longer than a window is wide), counted and drawn by character, not by byte.

#include <string>
#include <string_view>
#include <vector>

namespace parvello::play {

// The characters of UTF-8 text; a byte that does not begin a valid sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// Breaks at line feeds, and at spaces before a line passes `maxChars` characters; a word longer
// than a line is cut between characters. `maxChars` below 1 counts as 1.
std::vector<std::string> wrapText(std::string_view text, int maxChars);

} // namespace parvello::play
