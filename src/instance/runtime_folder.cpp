/*
 * Chooses the folder for the designer's lock and socket. designerRuntimeFolder takes
 * XDG_RUNTIME_DIR only as it stands, while the fallback under /tmp is created and its mode
 * tightened when needed. The file names are fixed, so processes of one user with the same
 * environment arrive at the same lock and socket.
 */
#include "instance/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {

namespace {

// The mask 077 covers the group and other bits: 0755 leaves 055 and fails, 0700 leaves 0 and
// passes.
bool isPrivateFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

Result<std::filesystem::path> fallbackFolder() {
    const std::filesystem::path folder = "/tmp/parvello-" + std::to_string(::getuid());
    // EEXIST passes because a folder from an earlier run is reused; whatever holds the name is
    // examined next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Error{"Cannot create the folder " + folder.string() + ": " + std::strerror(errno)};
    // lstat, so that a symbolic link planted by someone else is not followed.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return Error{"Cannot examine the folder " + folder.string() + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return Error{"The folder " + folder.string() +
                     " belongs to another user, so Parvello cannot use it safely"};
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return Error{"Cannot make the folder " + folder.string() +
                     " private: " + std::strerror(errno)};
    return folder;
}

} // namespace

Result<std::filesystem::path> designerRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat info {};
        if (::stat(runtime, &info) == 0 && isPrivateFolder(info))
            return std::filesystem::path(runtime);
    }
    return fallbackFolder();
}

std::filesystem::path designerLockPath(const std::filesystem::path& folder) {
    return folder / "parvello-designer.lock";
}

std::filesystem::path designerSocketPath(const std::filesystem::path& folder) {
    return folder / "parvello-designer.socket";
}

} // namespace parvello
