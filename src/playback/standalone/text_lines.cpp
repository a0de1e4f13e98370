#include "playback/standalone/text_lines.h"

#include <algorithm>

namespace parvello::play {

namespace {

void wrapParagraph(std::string_view paragraph, std::size_t width, std::vector<std::string>& out) {
    do {
        if (paragraph.size() <= width) {
            out.emplace_back(paragraph);
            return;
        }
        std::size_t cut = paragraph.rfind(' ', width);
        const bool atSpace = cut != std::string_view::npos && cut > 0;
        if (!atSpace)
            cut = width;
        out.emplace_back(paragraph.substr(0, cut));
        paragraph.remove_prefix(atSpace ? cut + 1 : cut);
    } while (!paragraph.empty());
}

} // namespace

std::vector<std::string> wrapText(std::string_view text, int maxChars) {
    const auto width = static_cast<std::size_t>(std::max(1, maxChars));
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        wrapParagraph(text.substr(0, end), width, lines);
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

} // namespace parvello::play
