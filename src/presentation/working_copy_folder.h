#pragma once

// The folders of working copies: making one, finding those left behind, restoring and removing
// them. A folder is locked (flock) by the designer that writes it as long as that designer
// runs, so the kernel tells a running designer's copy from one left by a designer that ended
// without saving, whatever way it ended. Only folders and files of the user's own that nobody
// else may read are taken.

#include "imaging/result.h"
#include "presentation/add_slide.h"
#include "presentation/presentation.h"
#include "presentation/work_journal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parvello {

struct MadeFolder {
    std::filesystem::path folder;
    int fd = -1; // open on the folder, holding its lock
};

// Makes a new, locked working-copy folder under `root`, which is made private when missing.
Result<MadeFolder> CreateWorkingCopyFolder(const std::filesystem::path& root);

struct WorkingCopyInfo {
    std::filesystem::path folder;
    bool inUse = false;  // a running designer writes it
    std::string refusal; // why it is not offered (not private to the user); empty when fine
    int slides = 0;
    std::int64_t lastChange = 0; // ms since 1970
    bool saved = false;          // everything in it was saved as a file
    bool damaged = false;        // its journal goes on past the last intact change
    // Left behind with unsaved slides: what the designer offers back.
    bool offered() const { return !inUse && refusal.empty() && slides > 0 && !saved; }
};

// Every working copy under `root`, the newest change first.
std::vector<WorkingCopyInfo> FindWorkingCopies(const std::filesystem::path& root);

// Removes a copy that no running designer writes and that is the user's own.
Status RemoveWorkingCopy(const std::filesystem::path& folder);

struct RestoredWork {
    Presentation presentation;
    int unrestored = 0;   // slides whose pictures were missing, short or not the ones named
    bool damaged = false; // changes after the last intact one were lost
    JournalSettings settings;
    std::int64_t lastChange = 0;
};

// Reads a copy back as it was at its last intact change. Every picture is checked against the
// checksum its journal names; a slide whose picture is missing or differs is left out and
// counted, never shown with another picture. Thumbnails are made with `thumbnails`' size and
// background; a thumbnail width of 0 makes none (for writing a file only).
Result<RestoredWork>
RestoreWorkingCopy(const std::filesystem::path& folder, const AddSlideSettings& thumbnails,
                   const std::function<void(int done, int total)>& progress = {});

} // namespace parvello
