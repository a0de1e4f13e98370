#pragma once

// Desktop entries (.desktop files): finding one by its id, reading the program its Exec line
// starts, and writing the program's own entry for a copy that is not installed.

#include "imaging/result.h"
#include "platform/freedesktop/xdg_folders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parvello {

// The id under which the program's entry is installed and named in mimeapps.list.
inline constexpr std::string_view ProgramDesktopId = "io.github.parvello.Parvello.desktop";

// The file of a desktop entry id in the applications folders, the user's first ("a-b.desktop"
// may also live at "a/b.desktop"); nothing when no folder has it.
std::optional<std::filesystem::path> findDesktopEntry(const XdgFolders& folders,
                                                      std::string_view id);

// The value of `key` in the [Desktop Entry] group of a desktop file's text, with the string
// escapes (\s \n \t \r \\) undone.
std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key);

// The program an Exec value starts: its first argument, unquoted. Nothing when the value is
// empty or its quoting is broken.
std::optional<std::string> execProgram(std::string_view exec);

// The absolute file of the program an entry starts: as it stands when absolute, else found in
// the search path. Nothing when there is no such executable file.
std::optional<std::filesystem::path> resolveProgram(const std::string& program,
                                                    const XdgFolders& folders);

// The program's own entry, starting `program` (an absolute path) with the files it is given.
// Fails for a path that a desktop entry cannot hold (control characters).
Result<std::string> programDesktopEntry(const std::filesystem::path& program);

} // namespace parvello
