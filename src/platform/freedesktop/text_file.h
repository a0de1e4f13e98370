#pragma once

// Whole small text files: the desktop's lists and entries.

#include "imaging/result.h"

#include <filesystem>
#include <string>

namespace parvello {

Result<std::string> readTextFile(const std::filesystem::path& path);

// Creates the folder when needed and replaces the file only once all of it is written.
Status writeTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace parvello
