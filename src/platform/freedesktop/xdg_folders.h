#pragma once

// The folders of the XDG base directory and MIME applications conventions that decide which
// program opens a file type, and where a user's own choices are written.

#include "imaging/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace parvello {

struct XdgFolders {
    std::filesystem::path configHome;              // $XDG_CONFIG_HOME: mimeapps.list
    std::vector<std::filesystem::path> configDirs; // $XDG_CONFIG_DIRS
    std::filesystem::path dataHome;                // $XDG_DATA_HOME: applications/
    std::vector<std::filesystem::path> dataDirs;   // $XDG_DATA_DIRS
    // $XDG_CURRENT_DESKTOP, lower case: "gnome" makes gnome-mimeapps.list count first.
    std::vector<std::string> desktops;
    // $PATH, for desktop entries whose Exec names a program without its folder.
    std::vector<std::filesystem::path> searchPath;

    std::filesystem::path userMimeAppsList() const { return configHome / "mimeapps.list"; }
    std::filesystem::path userApplications() const { return dataHome / "applications"; }

    // The mimeapps.list files in the order their defaults count, the user's first.
    std::vector<std::filesystem::path> mimeAppsLists() const;
    // The applications folders, the user's first.
    std::vector<std::filesystem::path> applicationFolders() const;
};

// The folders from the environment, with the conventions' defaults where a variable is unset.
// Fails only when neither $XDG_CONFIG_HOME nor $HOME says where the user's files are.
Result<XdgFolders> xdgFoldersFromEnvironment();

// Splits a colon-separated list of folders, keeping absolute ones only.
std::vector<std::filesystem::path> splitFolderList(const std::string& list);

} // namespace parvello
