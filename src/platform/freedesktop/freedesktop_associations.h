#pragma once

// Associations kept the freedesktop way: the user's mimeapps.list names the program's desktop
// entry as the default for a MIME type, as xdg-mime and the file managers read it. Only the
// user's own folders are written: $XDG_CONFIG_HOME/mimeapps.list and, for a copy of the program
// that no installed entry starts, its own entry in $XDG_DATA_HOME/applications.

#include "platform/freedesktop/associations.h"
#include "platform/freedesktop/xdg_folders.h"

#include <filesystem>
#include <functional>

namespace parvello {

// Tells the desktop that the entries in an applications folder changed.
using ApplicationsRefresh = std::function<void(const std::filesystem::path& folder)>;

// Runs update-desktop-database on the folder, when that program is there; quietly does nothing
// otherwise, since desktops without its cache read the folder itself.
void updateDesktopDatabase(const std::filesystem::path& folder);

class FreedesktopAssociations : public Associations {
public:
    // `program` is this program's absolute path.
    FreedesktopAssociations(XdgFolders folders, std::filesystem::path program,
                            ApplicationsRefresh refresh = updateDesktopDatabase);

    // The default is the first entry that exists in the first mimeapps.list that names one, and
    // it counts as ours when it is our desktop id and its Exec starts this very program file.
    bool isAssociated(std::string_view mimeType) const override;
    Status apply(const std::vector<AssociationRequest>& requests) override;

private:
    // The default application's desktop id for the type, as xdg-mime finds it.
    std::string defaultEntry(std::string_view mimeType) const;
    bool entryStartsThisProgram(const std::filesystem::path& entry) const;
    // Writes our own entry to the user's applications folder unless the one found starts us.
    Status ensureOwnEntry() const;

    XdgFolders m_folders;
    std::filesystem::path m_program;
    ApplicationsRefresh m_refresh;
};

} // namespace parvello
