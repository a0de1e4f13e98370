/*
 * Locates, prepares and empties the folder for mail attachments. mailFolderPath only computes a
 * path from the environment, ensurePrivateFolder creates and checks the folders, and both delete
 * functions run through deleteFiles. An empty path means no location was found:
 * ensurePrivateFolder turns it into an error, while deletion sees no directory and succeeds. Call
 * ensurePrivateFolder before writing, since the path alone says nothing about who owns the folder.
 */
#include "output/mail/mail_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello {

namespace {

namespace fs = std::filesystem;

Error failure(const std::string& what, const fs::path& path, int error) {
    return Error{what + " " + path.string() + ": " + std::strerror(error)};
}

// mkdir runs first and the checks look at whatever then holds the name, so a new folder and an
// existing one pass the same tests.
Status ensureOneFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return failure("Cannot create the folder", folder, errno);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return failure("Cannot read the folder", folder, errno);
    if (S_ISLNK(info.st_mode))
        return Error{"The folder " + folder.string() +
                     " is a link; mail attachments are not written through it."};
    if (!S_ISDIR(info.st_mode))
        return Error{folder.string() + " is not a folder."};
    if (info.st_uid != ::geteuid())
        return Error{"The folder " + folder.string() +
                     " belongs to another user; mail attachments are not written there."};
    // Ownership is settled by now, so chmod touches only the user's own folder. Mode 0750 leaves
    // 050 and becomes 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return failure("Cannot make the folder private", folder, errno);
    return {};
}

Status deleteFiles(const fs::path& folder, std::optional<std::chrono::seconds> age) {
    std::error_code error;
    if (fs::symlink_status(folder, error).type() != fs::file_type::directory)
        return {};
    const auto now = fs::file_time_type::clock::now();
    // A failed open or increment sets error and ends the loop; the check after the loop then
    // reports it.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path& path = entry->path();
        if (path.filename().string().starts_with('.'))
            continue;
        const fs::file_status status = entry->symlink_status(error);
        if (error)
            break;
        // Subfolders, sockets and the like stay. A link is deleted itself, since remove does not
        // follow it.
        if (status.type() != fs::file_type::regular && status.type() != fs::file_type::symlink)
            continue;
        if (age) {
            const auto changed = fs::last_write_time(path, error);
            // With an age of 24 hours, a file changed 23 hours ago stays, and so does one whose
            // time cannot be read. Without the clear, that error would end the whole sweep at the
            // loop condition.
            if (error || now - changed < *age) {
                error.clear();
                continue;
            }
        }
        if (!fs::remove(path, error))
            return Error{"Cannot delete " + path.string() + ": " + error.message()};
    }
    if (error)
        return Error{"Cannot read the folder " + folder.string() + ": " + error.message()};
    return {};
}

} // namespace

fs::path mailFolderPath(const std::string& xdgRuntimeDir, const std::string& xdgCacheHome,
                        const std::string& home) {
    if (!xdgRuntimeDir.empty() && fs::path(xdgRuntimeDir).is_absolute())
        return fs::path(xdgRuntimeDir) / "parvello" / MailFolderName;
    if (!xdgCacheHome.empty() && fs::path(xdgCacheHome).is_absolute())
        return fs::path(xdgCacheHome) / "parvello" / MailFolderName;
    if (!home.empty())
        return fs::path(home) / ".cache" / "parvello" / MailFolderName;
    return {};
}

fs::path mailFolderPath() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::string home = variable("HOME");
    // The password database is consulted only when HOME is unset or empty.
    if (home.empty())
        if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    return mailFolderPath(variable("XDG_RUNTIME_DIR"), variable("XDG_CACHE_HOME"), home);
}

Status ensurePrivateFolder(const fs::path& folder) {
    if (folder.empty() || !folder.is_absolute())
        return Error{"There is no folder of your own to put mail attachments in."};
    // The base ($XDG_RUNTIME_DIR or the cache folder) is the user's already; the folders below
    // it are ours and are checked.
    std::error_code error;
    // For /run/user/1000/parvello/MySentitems this is /run/user/1000; a base that already exists
    // is no error.
    fs::create_directories(folder.parent_path().parent_path(), error);
    if (error)
        return Error{"Cannot create the folder " + folder.parent_path().parent_path().string() +
                     ": " + error.message()};
    // The parent goes first because mkdir makes a single level and would fail with ENOENT without
    // it.
    if (Status parent = ensureOneFolder(folder.parent_path()); !parent)
        return parent;
    return ensureOneFolder(folder);
}

Status deleteMailFiles(const fs::path& folder) {
    return deleteFiles(folder, std::nullopt);
}

Status deleteMailFilesOlderThan(const fs::path& folder, std::chrono::seconds age) {
    return deleteFiles(folder, age);
}

} // namespace parvello
