#pragma once

// The folder where mailed slides wait for the mail program. It belongs to the user alone: the
// attachments are the user's pictures, and a shared folder would let another user read them or
// plant a link where we write. Mail programs read the attachments after the composer has
// opened, often long after, so the files stay for a day and go at the next mailing or start.

#include "imaging/result.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace parvello {

inline constexpr const char* MailFolderName = "MySentitems";
inline constexpr std::chrono::hours MailFileLifetime{24};

// $XDG_RUNTIME_DIR/parvello/MySentitems when that variable names an absolute folder, else
// $XDG_CACHE_HOME/parvello/MySentitems, with ~/.cache for an unset or relative XDG_CACHE_HOME.
// Empty when none of them can be found.
std::filesystem::path mailFolderPath(const std::string& xdgRuntimeDir,
                                     const std::string& xdgCacheHome, const std::string& home);
std::filesystem::path mailFolderPath();

// Creates the folder and its "parvello" parent, both mode 0700, when missing. Refuses a folder
// that is a link, not a folder, or not the user's own; takes away the access of others from one
// that is the user's own.
Status ensurePrivateFolder(const std::filesystem::path& folder);

// Deletes the plain files in the folder (not those whose name begins with "."), or, with an age,
// only those last changed longer ago than that. A missing folder has nothing to delete. Stops
// at the first file that cannot be deleted.
Status deleteMailFiles(const std::filesystem::path& folder);
Status deleteMailFilesOlderThan(const std::filesystem::path& folder, std::chrono::seconds age);

} // namespace parvello
