/*
 * Reads the XDG variables into one XdgFolders value and derives from it the ordered lists in which
 * defaults and desktop entries are searched. The environment is read only while that value is
 * built; the member functions work from the stored fields alone. Order carries meaning throughout:
 * an earlier folder outranks a later one.
 */
#include "platform/freedesktop/xdg_folders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace parvello {

namespace {

// Unset and empty variables both come out as "", and the callers treat them alike. The null check
// is needed because a string cannot be built from a null pointer.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A relative value is invalid by the base directory convention and must be ignored.
std::filesystem::path absoluteOr(const std::string& value, std::filesystem::path fallback) {
    const std::filesystem::path path(value);
    return path.is_absolute() ? path : fallback;
}

// Empty items are dropped, so "/a::/b" gives "/a" and "/b".
std::vector<std::string> splitColonList(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// "ubuntu:GNOME" becomes "ubuntu" and "gnome", the spelling used in the names of the
// desktop-specific lists.
std::vector<std::string> splitDesktops(const std::string& list) {
    std::vector<std::string> desktops = splitColonList(list);
    for (std::string& name : desktops)
        std::ranges::transform(name, name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return desktops;
}

} // namespace

std::vector<std::filesystem::path> splitFolderList(const std::string& list) {
    std::vector<std::filesystem::path> folders;
    for (const std::string& item : splitColonList(list))
        if (std::filesystem::path folder(item); folder.is_absolute())
            folders.push_back(std::move(folder));
    return folders;
}

// Within each folder the desktop-specific lists come before the plain one. With desktops {"gnome"}
// the result starts with configHome/gnome-mimeapps.list and configHome/mimeapps.list, then goes
// through configDirs and last the applications folders, in the same pattern.
std::vector<std::filesystem::path> XdgFolders::mimeAppsLists() const {
    std::vector<std::filesystem::path> lists;
    auto addFolder = [&](const std::filesystem::path& folder) {
        for (const std::string& desktop : desktops)
            lists.push_back(folder / (desktop + "-mimeapps.list"));
        lists.push_back(folder / "mimeapps.list");
    };
    addFolder(configHome);
    for (const auto& folder : configDirs)
        addFolder(folder);
    for (const auto& folder : applicationFolders())
        addFolder(folder);
    return lists;
}

std::vector<std::filesystem::path> XdgFolders::applicationFolders() const {
    std::vector<std::filesystem::path> folders{userApplications()};
    for (const auto& folder : dataDirs)
        folders.push_back(folder / "applications");
    return folders;
}

Result<XdgFolders> xdgFoldersFromEnvironment() {
    const std::string home = environment("HOME");
    const std::filesystem::path homePath(home);
    XdgFolders folders;
    // Without an absolute HOME the fallback is an empty path, which the check below takes as the
    // sign that no folder could be found.
    folders.configHome = absoluteOr(environment("XDG_CONFIG_HOME"),
                                    homePath.is_absolute() ? homePath / ".config" : "");
    folders.dataHome = absoluteOr(environment("XDG_DATA_HOME"),
                                  homePath.is_absolute() ? homePath / ".local/share" : "");
    if (folders.configHome.empty() || folders.dataHome.empty())
        return Error{"Neither XDG_CONFIG_HOME nor HOME names your configuration folder"};
    folders.configDirs = splitFolderList(environment("XDG_CONFIG_DIRS"));
    // The default also steps in when the variable is set but holds no absolute folder.
    if (folders.configDirs.empty())
        folders.configDirs = {"/etc/xdg"};
    folders.dataDirs = splitFolderList(environment("XDG_DATA_DIRS"));
    if (folders.dataDirs.empty())
        folders.dataDirs = {"/usr/local/share", "/usr/share"};
    folders.desktops = splitDesktops(environment("XDG_CURRENT_DESKTOP"));
    folders.searchPath = splitFolderList(environment("PATH"));
    return folders;
}

} // namespace parvello
