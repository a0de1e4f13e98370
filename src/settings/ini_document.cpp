/*
 * Holds INI text as a list of lines, each with its content and its own line ending, so that
 * changing one key leaves comments, spacing and mixed endings elsewhere as they were. No index is
 * kept: every lookup parses the lines again, so there is nothing to bring up to date after an
 * edit. Reading and writing find their place through the same section search, and both act on the
 * first match. setValue checks nothing itself, so canStore has to accept the three strings
 * beforehand.
 */
#include "settings/ini_document.h"

#include "settings/ascii_text.h"

namespace parvello {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The name and value are views into the line that was parsed and last only as long as that string
// stays unchanged.
struct Parsed {
    enum class Kind { Other, Section, Entry };
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// Lines that are neither a section header nor a key line (comments, blank lines, stray text)
// belong to no key and are carried along untouched.
Parsed parseLine(std::string_view content) {
    const std::string_view line = trimWhiteSpace(content);
    // The first closing bracket ends the name and anything after it is ignored: "[ Files ] x"
    // names the section "Files". Without a closing bracket the line is no key either, even if it
    // contains an equals sign.
    if (line.starts_with('[')) {
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos)
            return {};
        return {Parsed::Kind::Section, trimWhiteSpace(line.substr(1, close - 1)), {}};
    }
    if (line.starts_with(';'))
        return {};
    // Only the first equals sign splits, so "a=b=c" is key "a" with value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {Parsed::Kind::Entry, trimWhiteSpace(line.substr(0, equals)),
            trimWhiteSpace(line.substr(equals + 1))};
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string_view cutToMaxLength(std::string_view value) {
    if (value.size() <= IniDocument::MaxValueLength)
        return value;
    // value[end] is the first byte dropped. If a three-byte character starts one byte before the
    // limit, that byte is a continuation; one step back puts the cut before the character.
    std::size_t end = IniDocument::MaxValueLength;
    // Back off over at most three continuation bytes, so that only a sequence cut in two is lost.
    for (int i = 0; i < 3 && end > 0 && isUtf8Continuation(value[end]); ++i)
        --end;
    // A UTF-8 sequence has at most three continuation bytes, so a fourth means the text is not
    // UTF-8 and the plain limit applies.
    if (isUtf8Continuation(value[end]))
        end = IniDocument::MaxValueLength;
    return value.substr(0, end);
}

bool hasLineBreakOrNul(std::string_view text) {
    // The explicit length keeps the NUL in the set; a view made from the bare literal would stop
    // before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

IniDocument::IniDocument(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        m_byteOrderMark = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    // "a\r\nb" becomes "a" with ending "\r\n" and "b" with an empty ending. Text that ends in a
    // line feed adds no empty line after it.
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        if (feed == std::string_view::npos) {
            m_lines.push_back({std::string(text), {}});
            break;
        }
        const bool crlf = feed > 0 && text[feed - 1] == '\r';
        const std::size_t contentEnd = crlf ? feed - 1 : feed;
        m_lines.push_back({std::string(text.substr(0, contentEnd)), crlf ? "\r\n" : "\n"});
        text.remove_prefix(feed + 1);
    }
}

std::optional<std::size_t> IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Parsed parsed = parseLine(m_lines[i].content);
        if (parsed.kind == Parsed::Kind::Section && equalsIgnoringCase(parsed.name, section))
            return i;
    }
    return std::nullopt;
}

// Gives the index just past the section's last line, which is the line count for the last section.
std::size_t IniDocument::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && parseLine(m_lines[i].content).kind != Parsed::Kind::Section)
        ++i;
    return i;
}

const std::string& IniDocument::newline() const {
    static const std::string lineFeed = "\n";
    for (const Line& line : m_lines)
        if (!line.ending.empty())
            return line.ending;
    return lineFeed;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    section = trimWhiteSpace(section);
    key = trimWhiteSpace(key);
    if (section.empty() || key.empty())
        return std::nullopt;
    const std::optional<std::size_t> header = findSection(section);
    if (!header)
        return std::nullopt;
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const Parsed parsed = parseLine(m_lines[i].content);
        if (parsed.kind == Parsed::Kind::Entry && equalsIgnoringCase(parsed.name, key))
            return std::string(cutToMaxLength(parsed.value));
    }
    return std::nullopt;
}

// Refuses what would not read back under the same name: section "a]b" would be read as "a", key
// "a=b" as "a", and a key starting with a semicolon as a comment.
bool IniDocument::canStore(std::string_view section, std::string_view key, std::string_view value) {
    section = trimWhiteSpace(section);
    key = trimWhiteSpace(key);
    if (section.empty() || key.empty())
        return false;
    if (hasLineBreakOrNul(section) || hasLineBreakOrNul(key) || hasLineBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos)
        return false;
    return key.find('=') == std::string_view::npos && !key.starts_with(';') &&
           !key.starts_with('[');
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    section = trimWhiteSpace(section);
    key = trimWhiteSpace(key);
    // Copied, because newline() may return a reference into m_lines, which the insertions below
    // can move.
    const std::string nl = newline();

    const std::optional<std::size_t> header = findSection(section);
    if (!header) {
        // The new section is set off by one blank line unless the text already ends in one: "a=1"
        // grows to "a=1", a blank line, the header and the key.
        if (!m_lines.empty()) {
            if (m_lines.back().ending.empty())
                m_lines.back().ending = nl;
            if (!trimWhiteSpace(m_lines.back().content).empty())
                m_lines.push_back({{}, nl});
        }
        m_lines.push_back({"[" + std::string(section) + "]", nl});
        m_lines.push_back({std::string(key) + "=" + std::string(value), nl});
        return;
    }

    const std::size_t end = sectionEnd(*header);
    // Starting at the header puts the first key of an empty section directly below it.
    std::size_t lastFilled = *header;
    for (std::size_t i = *header + 1; i < end; ++i) {
        const Parsed parsed = parseLine(m_lines[i].content);
        if (parsed.kind == Parsed::Kind::Entry && equalsIgnoringCase(parsed.name, key)) {
            // The key keeps the spelling it has in the file.
            m_lines[i].content = std::string(parsed.name) + "=" + std::string(value);
            return;
        }
        if (!trimWhiteSpace(m_lines[i].content).empty())
            lastFilled = i;
    }
    // A new key goes before the blank lines that separate the section from the next one.
    if (m_lines[lastFilled].ending.empty())
        m_lines[lastFilled].ending = nl;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1),
                   Line{std::string(key) + "=" + std::string(value), nl});
}

std::string IniDocument::text() const {
    std::string text;
    if (m_byteOrderMark)
        text = kByteOrderMark;
    for (const Line& line : m_lines) {
        text += line.content;
        text += line.ending;
    }
    return text;
}

} // namespace parvello
