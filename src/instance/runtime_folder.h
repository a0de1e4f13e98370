#pragma once

// Where the running designer keeps its lock file and its socket: a folder that belongs to the
// user alone, so that no other user can take the lock or talk to the designer. The designer and
// every client (parvello-tool, scripts) find the same folder the same way.

#include "imaging/result.h"

#include <filesystem>

namespace parvello {

// $XDG_RUNTIME_DIR when it is set and private to the user; otherwise /tmp/parvello-<uid>,
// created with mode 0700 when missing. Fails when the fallback folder cannot be made or belongs
// to someone else.
Result<std::filesystem::path> designerRuntimeFolder();

std::filesystem::path designerLockPath(const std::filesystem::path& folder);
std::filesystem::path designerSocketPath(const std::filesystem::path& folder);

} // namespace parvello
