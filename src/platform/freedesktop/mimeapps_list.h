#pragma once

// A mimeapps.list file that can be changed one key at a time and written back with everything
// else in it as it was: other programs' entries, comments, groups we do not know, and lines that
// make no sense (a damaged file stays as readable as it was, and no worse).

#include <string>
#include <string_view>
#include <vector>

namespace parvello {

inline constexpr std::string_view DefaultApplicationsGroup = "Default Applications";
inline constexpr std::string_view AddedAssociationsGroup = "Added Associations";
inline constexpr std::string_view RemovedAssociationsGroup = "Removed Associations";

class MimeAppsList {
public:
    static MimeAppsList parse(std::string_view text);
    std::string text() const;

    // The desktop entry ids of `mimeType` in `group`. Where a key appears more than once, the
    // first counts, as xdg-mime reads it.
    std::vector<std::string> entries(std::string_view group, std::string_view mimeType) const;

    // Gives `mimeType` exactly these ids in `group`: the first line of the key is rewritten, its
    // repetitions (which other readers might take instead) go, an empty list removes the key,
    // and a missing group is added at the end.
    void setEntries(std::string_view group, std::string_view mimeType,
                    const std::vector<std::string>& ids);

private:
    struct Line {
        std::string text;
        std::string group; // the group the line belongs to ("" before the first header)
        std::string key;   // empty unless the line is "key=value"
        std::string value;
    };

    std::vector<Line> m_lines;
    bool m_endsWithNewline = true;
};

} // namespace parvello
