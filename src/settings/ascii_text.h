#pragma once

// Small text helpers for the settings file, whose names and values are compared and trimmed the
// way the classic profile functions do it: ASCII letters without regard to case, and white space
// (space, tab, carriage return, vertical tab, form feed) dropped from both ends.

#include <string_view>

namespace parvello {

constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

constexpr std::string_view trimWhiteSpace(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\v\f");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\v\f");
    return text.substr(first, last - first + 1);
}

} // namespace parvello
