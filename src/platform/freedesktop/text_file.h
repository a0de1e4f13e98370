#pragma once

// Whole small text files: the desktop's lists and entries, and their lines.

#include "imaging/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace parvello {

Result<std::string> readTextFile(const std::filesystem::path& path);

// Creates the folder when needed and replaces the file only once all of it is written.
Status writeTextFile(const std::filesystem::path& path, const std::string& text);

// The text without the blanks, tabs and carriage returns around it.
std::string_view trimmed(std::string_view text);

} // namespace parvello
