#pragma once

// Associations kept the freedesktop way: the user's mimeapps.list names the program's desktop
// entry as the default for a MIME type, as xdg-mime and the file managers read it. Only the
// user's own folders are written: $XDG_CONFIG_HOME/mimeapps.list and, for a copy of the program
// that no installed entry starts, an entry of its own in $XDG_DATA_HOME/applications. That entry
// has an id of its own, so the installed one is never hidden; it claims exactly the types that
// name it and goes when none does, so that no type the user left alone changes hands.

#include "platform/freedesktop/associations.h"
#include "platform/freedesktop/xdg_folders.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parvello {

// Tells the desktop that the entries in an applications folder changed.
using ApplicationsRefresh = std::function<void(const std::filesystem::path& folder)>;

// Runs update-desktop-database on the folder when the folder keeps its cache (mimeinfo.cache),
// so the cache never names an entry for types it no longer claims. A folder without a cache gets
// none: the user's cache would come before the system's and change the fallback default of
// types nobody chose. Quietly does nothing when the program is not there.
void updateDesktopDatabase(const std::filesystem::path& folder);

class FreedesktopAssociations : public Associations {
public:
    // `program` is this program's absolute path.
    FreedesktopAssociations(XdgFolders folders, std::filesystem::path program,
                            ApplicationsRefresh refresh = updateDesktopDatabase);

    // The default is the first entry that exists in the first mimeapps.list that names one, and
    // it counts as ours when it is the installed id or this copy's and its Exec starts this very
    // program file.
    bool isAssociated(std::string_view mimeType) const override;
    Status apply(const std::vector<AssociationRequest>& requests) override;

private:
    // The default application's desktop id for the type, as xdg-mime finds it.
    std::string defaultEntry(std::string_view mimeType) const;
    bool entryStartsThisProgram(const std::filesystem::path& entry) const;
    // Whether the entry found under the installed id starts this very program file.
    bool isInstalled() const;
    // Writes the copy's entry claiming `mimeTypes`, or removes it when there are none.
    Status updateCopyEntry(const std::vector<std::string>& mimeTypes) const;

    XdgFolders m_folders;
    std::filesystem::path m_program;
    std::string m_copyId;
    ApplicationsRefresh m_refresh;
};

} // namespace parvello
