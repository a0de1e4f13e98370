#pragma once

// The text of a settings file in the classic "ini" form: "[section]" lines, each followed by
// "key=value" lines. It is kept line for line, so a change rewrites or adds one line and leaves
// every other line, comment (";...") and line ending as it was.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

class IniDocument {
public:
    // A value is read as at most this many bytes (the profile functions' buffer).
    static constexpr std::size_t MaxValueLength = 2048;

    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    // The value of the first key of that name in the first section of that name; names compare
    // without regard to ASCII case and both names and value are trimmed of white space. A value
    // longer than MaxValueLength is cut there, short of a split UTF-8 sequence.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Whether setValue can store these so they read back: names that are not empty and hold no
    // line break or NUL, a section name without "]", a key without "=" that does not start like
    // a comment or a section, a value without line breaks or NUL.
    static bool canStore(std::string_view section, std::string_view key, std::string_view value);

    // Changes the first matching key, or adds the key after the last line of its section, or adds
    // the section at the end. Requires canStore().
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    std::string text() const;

private:
    struct Line {
        std::string content;
        std::string ending; // "\r\n", "\n", or empty for a last line without one
    };

    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;
    const std::string& newline() const;

    bool m_byteOrderMark = false;
    std::vector<Line> m_lines;
};

} // namespace parvello
