#pragma once

// Desktop entries (.desktop files): finding one by its id, reading the program its Exec line
// starts, and writing the program's own entry for a copy that is not installed.

#include "imaging/result.h"
#include "platform/freedesktop/xdg_folders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

// The id under which the program's entry is installed and named in mimeapps.list.
inline constexpr std::string_view ProgramDesktopId = "io.github.parvello.Parvello.desktop";

// The id of the entry that a copy of the program which no installed entry starts writes for
// itself: one per program file, so that it never hides the installed entry, nor another copy's.
std::string copyDesktopId(const std::filesystem::path& program);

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

// The entry of a copy that is not installed: the installed entry, starting `program` (an
// absolute path) with the files it is given, claiming only `mimeTypes` and kept out of the menus,
// where the installed entry (or none) belongs. Fails for a path that a desktop entry cannot hold
// (control characters).
Result<std::string> programDesktopEntry(const std::filesystem::path& program,
                                        const std::vector<std::string>& mimeTypes);

} // namespace parvello
