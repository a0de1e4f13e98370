/*
 * Decodes UTF-8 and breaks text into lines counted in characters. Both jobs step through the text
 * with nextCharacter(), so a damaged byte counts as one character in wrapping just as it does in
 * drawing. wrapText() splits at line feeds and wrapParagraph() fits each part to the width.
 */
#include "playback/standalone/text_lines.h"

#include <algorithm>
#include <cstdint>

namespace parvello::play {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The character at `at` and the bytes it takes; invalid bytes are taken one at a time.
std::pair<char32_t, std::size_t> nextCharacter(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    int length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return {Replacement, 1};
    }
    if (at + static_cast<std::size_t>(length) > text.size())
        return {Replacement, 1};
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return {Replacement, 1};
        value = value << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode's end are not characters.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {Replacement, 1};
    // The bytes E2 82 AC give 0x20AC and a length of 3.
    return {value, static_cast<std::size_t>(length)};
}

// Where each character begins, as decodeUtf8 counts them, and the text's end last.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at += nextCharacter(text, at).second)
        starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}

// The body runs at least once, so an empty paragraph still yields an empty line.
void wrapParagraph(std::string_view paragraph, std::size_t width, std::vector<std::string>& out) {
    do {
        const std::vector<std::size_t> starts = characterStarts(paragraph);
        const std::size_t characters = starts.size() - 1;
        if (characters <= width) {
            out.emplace_back(paragraph);
            return;
        }
        // The search starts one past the last character that fits, so a space right after a full
        // line counts: "hello world" at width 5 gives "hello" and "world". A space at index 0 is
        // not used, as it would give an empty line.
        std::size_t cut = width;
        while (cut > 0 && paragraph[starts[cut]] != ' ')
            --cut;
        const bool atSpace = cut > 0;
        if (!atSpace)
            cut = width;
        out.emplace_back(paragraph.substr(0, starts[cut]));
        // The space at the break is dropped; a word cut in the middle loses nothing.
        paragraph.remove_prefix(starts[cut] + (atSpace ? 1 : 0));
    } while (!paragraph.empty());
}

} // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [character, length] = nextCharacter(text, at);
        characters.push_back(character);
        at += length;
    }
    return characters;
}

std::vector<std::string> wrapText(std::string_view text, int maxChars) {
    // A width of 0 would remove nothing from the paragraph and loop forever.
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
