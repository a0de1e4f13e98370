#pragma once

// A settings file read and written with the semantics of the classic private-profile functions:
// nothing is cached, every read looks at the file and every write changes it at once. A missing
// file, section or key reads as the caller's default; the first write creates the file and any
// missing folders above it.

#include "settings/ini_document.h"
#include "imaging/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace parvello {

class IniFile {
public:
    // Larger files are not settings files; they read as empty and are never rewritten.
    static constexpr std::uintmax_t MaxFileSize = 4 * 1024 * 1024;

    explicit IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

    const std::filesystem::path& path() const { return m_path; }

    // The trimmed value, cut at IniDocument::MaxValueLength bytes; `fallback` when the file,
    // section or key is missing or the file cannot be read.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;

    // Rewrites the file with the key changed or added, through a temporary file in the same
    // folder renamed over it, so that a failure leaves the old file whole; a write that changes
    // nothing leaves the file alone. Folders created on the
    // way are private to the user (0700), a new file too (0600); a rewritten file keeps its mode.
    // Fails with "Unable to write to <path>" when the file cannot be read back or written, or when
    // the names or value cannot be stored (a line break, "=" in a key, "]" in a section name).
    Status writeString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::filesystem::path m_path;
};

} // namespace parvello
