/*
 * Converts text to CR LF lines and back. "a\nb" becomes "a\r\nb\r\n" and returns as "a\nb"; "a\n"
 * gives the same bytes as "a", so a single final line feed is lost on the way.
 */
#include "imaging/ops/hidden_text.h"

#include <algorithm>

namespace parvello {

std::vector<std::uint8_t> hiddenBytesFromText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    if (text.empty())
        return bytes;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no line feed left, find() gives npos, which min() brings down to the end of the
        // text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
        if (end == text.size())
            break;
        start = end + 1;
        if (start == text.size())
            break; // a final line feed ends the last line; it does not start another
    }
    return bytes;
}

std::string textFromHiddenBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (c != '\0') {
            text.push_back(c);
        }
    }
    // Only one line end goes, so a blank last line keeps the line feed before it.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace parvello
