/*
 * Reads desktop entries and writes one for a copy of the program. Reading goes in steps: an id
 * leads to a file, the file's text to the Exec value, that value to a program name, and the name
 * to an executable file. Two layers of escaping are involved: desktopEntryValue undoes the string
 * escapes and execProgram the Exec quoting, so they must run in that order. Writing applies the
 * same layers in reverse, so that a path written here is read back unchanged.
 */
#include "platform/freedesktop/desktop_entry.h"

#include "platform/freedesktop/desktop_entry_text.h"
#include "platform/freedesktop/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace parvello {

namespace {

// An unknown escape keeps its backslash, and so does a backslash at the very end: "a\sb" gives "a
// b", while "a\qb" stays as it is.
std::string unescapeString(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += value[i];
            break;
        }
    }
    return out;
}

// Folders usually carry the execute permission too, so access() alone would accept them.
bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// A string value, whose escape character is the backslash.
std::string escapedString(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The Exec quoting: an argument with a reserved character goes in double quotes, where the four
// characters that the shell would read get a backslash; a literal "%" is doubled. The result is
// then a string value, which escapes its backslashes once more. Plain paths stay
// unquoted, since simple readers such as xdg-mime take the first word as it stands.
std::string quotedExecArgument(const std::string& argument) {
    // The path /opt/a b$ is first quoted as "/opt/a b\$" and then, as a string value, written as
    // "/opt/a b\\$".
    if (argument.find_first_of(" \t\"'\\><~|&;$*?#()`%") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return escapedString(quoted);
}

// Each type is followed by a semicolon, the last one included.
std::string mimeTypeList(const std::vector<std::string>& mimeTypes) {
    std::string list;
    for (const std::string& type : mimeTypes)
        list += type + ';';
    return list;
}

} // namespace

std::optional<std::filesystem::path> findDesktopEntry(const XdgFolders& folders,
                                                      std::string_view id) {
    if (id.empty() || id.find('/') != std::string_view::npos || id.starts_with('.'))
        return std::nullopt;
    std::error_code error;
    for (const auto& folder : folders.applicationFolders()) {
        if (auto direct = folder / id; std::filesystem::is_regular_file(direct, error))
            return direct;
        // "kde-foo.desktop" may be "kde/foo.desktop", one dash to a folder at a time.
        std::string nested(id);
        // Dashes are replaced from the left and stay replaced: "a-b-c.desktop" is tried as it
        // stands, then as "a/b-c.desktop", then as "a/b/c.desktop". All forms are tried in one
        // folder before the next, so an earlier folder wins whatever form it uses.
        for (auto dash = nested.find('-'); dash != std::string::npos;
             dash = nested.find('-', dash + 1)) {
            nested[dash] = '/';
            if (auto path = folder / nested; std::filesystem::is_regular_file(path, error))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key) {
    bool inEntry = false;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a final newline, end is clipped to the size of the text, so start passes it and
        // the loop stops after the last line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // Other groups may hold the same key, for instance the Exec of an action, so each header
        // decides anew whether the lines below it count.
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        // The first match wins. The whole key is compared, so "Name[de]" does not answer for
        // "Name".
        if (inEntry && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key)
            return unescapeString(trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> execProgram(std::string_view exec) {
    exec = trimmed(exec);
    if (exec.empty())
        return std::nullopt;
    std::string program;
    if (exec.front() != '"') {
        program = std::string(exec.substr(0, exec.find_first_of(" \t")));
    } else {
        // Within quotes a backslash makes the next character literal, so an escaped quote does not
        // end the argument: "/opt/my app" %f gives /opt/my app. Reaching the end without a closing
        // quote makes the value invalid.
        std::size_t i = 1;
        for (; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
        if (i == exec.size())
            return std::nullopt;
    }
    // "%%" is a literal "%".
    for (auto percent = program.find("%%"); percent != std::string::npos;
         percent = program.find("%%", percent + 1))
        program.erase(percent, 1);
    if (program.empty())
        return std::nullopt;
    return program;
}

std::optional<std::filesystem::path> resolveProgram(const std::string& program,
                                                    const XdgFolders& folders) {
    const std::filesystem::path path(program);
    if (path.is_absolute())
        return isExecutableFile(path) ? std::optional(path) : std::nullopt;
    // A relative path with a slash would depend on the current folder; only bare names are looked
    // up in the search path.
    if (program.find('/') != std::string::npos)
        return std::nullopt;
    for (const auto& folder : folders.searchPath)
        if (auto candidate = folder / path; isExecutableFile(candidate))
            return candidate;
    return std::nullopt;
}

// The id depends on each byte of the path, so callers must use one spelling of it throughout.
// Changing the calculation would orphan entries already written under the earlier id.
std::string copyDesktopId(const std::filesystem::path& program) {
    // FNV-1a: the same path gives the same id in every run and on every machine.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : program.native()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // 64 bits make 16 hexadecimal digits, padded with zeros, and one place is for the terminating
    // null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return "io.github.parvello.Parvello.Copy" + std::string(digits) + ".desktop";
}

Result<std::string> programDesktopEntry(const std::filesystem::path& program,
                                        const std::vector<std::string>& mimeTypes) {
    const std::string& path = program.native();
    if (!program.is_absolute())
        return Error{"The program's path " + path + " is not absolute"};
    // A newline in the path would start a new line of the entry, and with it a key of its own.
    if (std::ranges::any_of(path, [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return Error{"A desktop entry cannot name the program's path " + path};

    // The installed entry with its program name replaced by this copy's path.
    std::istringstream installed{std::string(InstalledDesktopEntry)};
    std::string entry;
    for (std::string line; std::getline(installed, line);) {
        // 13 is the length of "Exec=parvello" and 16 that of "TryExec=parvello"; whatever follows
        // the name, such as file placeholders, is kept. TryExec holds a plain path, not a command
        // line, so it gets the string escapes but no quoting.
        if (line.starts_with("Exec=parvello"))
            line = "Exec=" + quotedExecArgument(path) + line.substr(13);
        else if (line.starts_with("TryExec=parvello"))
            line = "TryExec=" + escapedString(path) + line.substr(16);
        else if (line.starts_with("MimeType="))
            line = "MimeType=" + mimeTypeList(mimeTypes);
        entry += line + '\n';
        // Placed right after the header, so that the key belongs to this group whatever groups
        // follow.
        if (line == "[Desktop Entry]")
            entry += "NoDisplay=true\n";
    }
    return entry;
}

} // namespace parvello
