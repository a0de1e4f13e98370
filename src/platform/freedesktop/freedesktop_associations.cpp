/*
 * Reads and changes the default program for MIME types through the user's mimeapps.list and the
 * desktop entries it names. The program goes by one of two ids: the installed entry's, if that
 * entry starts this very file, or else an id derived from the file's path, for which apply writes
 * an entry itself. Questions follow an id through its entry to the executable and compare
 * canonical paths, since an id alone does not tell which copy it starts. Changes are worked out in
 * memory first, then the entry and the list are written in an order that depends on whether this
 * copy still claims a type.
 */
#include "platform/freedesktop/freedesktop_associations.h"

#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/mimeapps_list.h"
#include "platform/freedesktop/picture_types.h"
#include "platform/freedesktop/text_file.h"

#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace parvello {

namespace {

// Resolves links, so that two routes to one file compare equal. A path that cannot be resolved,
// such as a file not yet created, is only tidied as text.
std::filesystem::path sameFile(const std::filesystem::path& path) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

} // namespace

void updateDesktopDatabase(const std::filesystem::path& folder) {
    std::error_code error;
    // Only a folder that already has the cache is refreshed; elsewhere no process is started.
    if (!std::filesystem::is_regular_file(folder / "mimeinfo.cache", error))
        return;
    std::string program = "update-desktop-database";
    std::string quiet = "--quiet";
    std::string target = folder.string();
    // posix_spawnp wants pointers to writable characters, hence the named strings, which must live
    // until the call returns.
    char* argv[] = {program.data(), quiet.data(), target.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return;
    int status = 0;
    // Waits for the child so that it is reaped, and again after a signal interrupts the wait. The
    // exit status is not looked at: the refresh is a best effort.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The copy's id is computed from m_program, and members are initialised in the order of their
// declaration, so m_program must stay declared before m_copyId.
FreedesktopAssociations::FreedesktopAssociations(XdgFolders folders, std::filesystem::path program,
                                                 ApplicationsRefresh refresh)
    : m_folders(std::move(folders)), m_program(sameFile(program)),
      m_copyId(copyDesktopId(m_program)), m_refresh(std::move(refresh)) {}

// Goes through the lists in their order of precedence and returns the first id that leads to an
// executable program. An id whose entry or program has gone is passed over, so a stale default
// does not hide a working one further on. Empty when none is left.
std::string FreedesktopAssociations::defaultEntry(std::string_view mimeType) const {
    for (const auto& listPath : m_folders.mimeAppsLists()) {
        auto text = readTextFile(listPath);
        if (!text)
            continue;
        const auto list = MimeAppsList::parse(*text);
        for (const std::string& id : list.entries(DefaultApplicationsGroup, mimeType)) {
            const auto entry = findDesktopEntry(m_folders, id);
            if (!entry)
                continue;
            auto entryText = readTextFile(*entry);
            const auto exec = entryText ? desktopEntryValue(*entryText, "Exec") : std::nullopt;
            const auto program = exec ? execProgram(*exec) : std::nullopt;
            if (program && resolveProgram(*program, m_folders))
                return id;
        }
    }
    return {};
}

bool FreedesktopAssociations::entryStartsThisProgram(const std::filesystem::path& entry) const {
    auto text = readTextFile(entry);
    if (!text)
        return false;
    const auto exec = desktopEntryValue(*text, "Exec");
    const auto program = exec ? execProgram(*exec) : std::nullopt;
    const auto resolved = program ? resolveProgram(*program, m_folders) : std::nullopt;
    // m_program went through sameFile in the constructor, so the other side must as well, or a
    // program reached through a link would not match.
    return resolved && sameFile(*resolved) == m_program;
}

bool FreedesktopAssociations::isInstalled() const {
    const auto entry = findDesktopEntry(m_folders, ProgramDesktopId);
    return entry && entryStartsThisProgram(*entry);
}

bool FreedesktopAssociations::isAssociated(std::string_view mimeType) const {
    const std::string id = defaultEntry(mimeType);
    // Compared by id first, then by program: the installed id may belong to an entry that starts
    // another copy, which does not count as this one.
    if (id != ProgramDesktopId && id != m_copyId)
        return false;
    const auto entry = findDesktopEntry(m_folders, id);
    return entry && entryStartsThisProgram(*entry);
}

Status FreedesktopAssociations::updateCopyEntry(const std::vector<std::string>& mimeTypes) const {
    const auto path = m_folders.userApplications() / m_copyId;
    if (mimeTypes.empty()) {
        std::error_code error;
        // remove() returns false without an error when the file was not there, and that counts as
        // success.
        if (!std::filesystem::remove(path, error) && error)
            return Error{"Cannot remove " + path.string() + ": " + error.message()};
        return {};
    }
    auto text = programDesktopEntry(m_program, mimeTypes);
    if (!text)
        return text.error();
    return writeTextFile(path, *text);
}

Status FreedesktopAssociations::apply(const std::vector<AssociationRequest>& requests) {
    if (requests.empty())
        return {};
    // Relative folders would be read against whatever the current folder happens to be.
    if (!m_folders.configHome.is_absolute() || !m_folders.dataHome.is_absolute())
        return Error{"The user's configuration and data folders are not known"};
    const bool installed = isInstalled();
    const std::string ours = installed ? std::string(ProgramDesktopId) : m_copyId;

    // A list kept elsewhere through a link (a dotfiles folder) is changed where it lives.
    const auto listPath = sameFile(m_folders.userMimeAppsList());
    std::error_code error;
    std::string text;
    // A missing list is an empty one. A list that exists but cannot be read stops everything
    // before the first write, since going on would replace the user's choices with an empty start.
    if (std::filesystem::exists(listPath, error)) {
        auto read = readTextFile(listPath);
        if (!read)
            return read.error();
        text = std::move(*read);
    }
    auto list = MimeAppsList::parse(text);

    // When this copy is not the installed one, the installed id is left in place, because it
    // stands for a different program file.
    const auto eraseOurs = [&](std::vector<std::string>& ids) {
        std::erase(ids, m_copyId);
        if (installed)
            std::erase(ids, std::string(ProgramDesktopId));
    };
    for (const AssociationRequest& request : requests) {
        const bool associate = request.change == AssociationChange::Associate;
        auto defaults = list.entries(DefaultApplicationsGroup, request.mimeType);
        auto added = list.entries(AddedAssociationsGroup, request.mimeType);
        // Ours is taken out first in either case, so associating twice leaves a single mention.
        // With "other.desktop" as default and added entry, Associate gives the default ours and
        // the added entries ours, other; Remove leaves both lists with other alone.
        eraseOurs(defaults);
        eraseOurs(added);
        if (associate) {
            // The default is this program alone: the earlier choice is replaced, not kept.
            defaults = {ours};
            added.insert(added.begin(), ours);
            // An entry among the removed associations would contradict the new one, so it is taken
            // out; the group is rewritten only if it held ours.
            auto removed = list.entries(RemovedAssociationsGroup, request.mimeType);
            if (std::erase(removed, ours) > 0)
                list.setEntries(RemovedAssociationsGroup, request.mimeType, removed);
        }
        list.setEntries(DefaultApplicationsGroup, request.mimeType, defaults);
        list.setEntries(AddedAssociationsGroup, request.mimeType, added);
    }

    // The copy's entry claims exactly the types whose default it now is.
    std::vector<std::string> claimed;
    // All picture types are checked, not just the requested ones, so that types associated earlier
    // stay in the rewritten entry. Several rows may share a MIME type, hence the search in
    // claimed. For the installed program the list stays empty, which makes the step after the list
    // is written remove any entry this copy left earlier.
    if (!installed)
        for (const PictureType& type : associablePictureTypes()) {
            const auto defaults = list.entries(DefaultApplicationsGroup, type.mimeType);
            if (std::ranges::find(claimed, type.mimeType) == claimed.end() &&
                std::ranges::find(defaults, m_copyId) != defaults.end())
                claimed.emplace_back(type.mimeType);
        }
    // Written before the list that names it, and removed after the list no longer does, so
    // that the list never names a missing entry.
    if (!claimed.empty())
        if (Status entry = updateCopyEntry(claimed); !entry)
            return entry;
    if (auto written = writeTextFile(listPath, list.text()); !written)
        return written;
    if (claimed.empty())
        if (Status entry = updateCopyEntry(claimed); !entry)
            return entry;
    // Comes last, when both the entry and the list are in their final state.
    if (m_refresh)
        m_refresh(m_folders.userApplications());
    return {};
}

} // namespace parvello
