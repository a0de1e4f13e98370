#pragma once

// Files that come with the program and are found beside it: the player for self-running
// presentations and the manual.

#include <QString>
#include <filesystem>

namespace parvello {

std::filesystem::path playerProgramPath();
// The installed manual's first page; where it would be when it is not installed.
QString helpFilePath();

} // namespace parvello
