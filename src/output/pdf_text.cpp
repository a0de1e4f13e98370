/*
 * Turns UTF-8 labels into the forms the PDF needs: Windows ANSI bytes for the standard font,
 * UTF-16BE for titles and hex strings, and characters in visual order for embedded fonts. The
 * functions that decode UTF-8 do it through limitedCodePoints(), so they judge and convert the
 * same shortened text.
 */
#include "output/pdf_text.h"

#include "presentation/label_text.h"

#include <algorithm>
#include <cstdio>
#include <fribidi.h>
#include <vector>

namespace parvello {

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

std::u32string limitedCodePoints(std::string_view utf8) {
    std::u32string text = codePointsOf(utf8);
    if (text.size() > MaxPdfTextCharacters)
        text.resize(MaxPdfTextCharacters);
    return text;
}

void appendUtf16Unit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
}

// UTF-16BE behind its byte order mark.
std::string utf16Bytes(std::u32string_view text) {
    std::string out = "\xFE\xFF";
    for (const char32_t c : text) {
        if (c < 0x10000) {
            appendUtf16Unit(out, c);
        } else {
            // U+1F600 leaves 0xF600, which splits into the surrogates D83D and DE00.
            const char32_t v = c - 0x10000;
            appendUtf16Unit(out, 0xD800 + (v >> 10));
            appendUtf16Unit(out, 0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

} // namespace

// Control characters count as fitting because winAnsiText() writes them as spaces; when this is
// true, no character there falls back to '?'.
bool fitsWinAnsi(std::string_view utf8) {
    const std::u32string text = limitedCodePoints(utf8);
    return std::all_of(text.begin(), text.end(),
                       [](char32_t c) { return isControl(c) || cp1252ByteOf(c).has_value(); });
}

// Both strings are in visual order and match position by position. `drawn` has the shapes to
// paint, such as a bracket mirrored in right-to-left text, and `read` the character typed there.
// If the reordering fails, both hold the text in its logical order.
VisualLabel visualLabel(std::string_view utf8) {
    std::u32string text = limitedCodePoints(utf8);
    std::replace_if(text.begin(), text.end(), isControl, U' ');
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> logical(text.begin(), text.end());
    std::vector<FriBidiChar> drawn(text.size() + 1);
    std::vector<FriBidiStrIndex> visualToLogical(text.size() + 1);
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (text.empty() || fribidi_log2vis(logical.data(), length, &direction, drawn.data(), nullptr,
                                        visualToLogical.data(), nullptr) == 0)
        return {text, text};
    VisualLabel label;
    for (FriBidiStrIndex i = 0; i < length; ++i) {
        label.drawn += static_cast<char32_t>(drawn[static_cast<std::size_t>(i)]);
        label.read += text[static_cast<std::size_t>(visualToLogical[static_cast<std::size_t>(i)])];
    }
    return label;
}

std::string utf16HexText(std::u32string_view text) {
    const std::string units = utf16Bytes(text);
    std::string hex;
    hex.reserve(units.size() * 2);
    for (const char byte : units) {
        char digits[3];
        // Where char is signed, 0xFE without the cast would format as FFFFFFFE and be cut to FF.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

std::string winAnsiText(std::string_view utf8) {
    std::string out;
    for (const char32_t c : limitedCodePoints(utf8)) {
        if (isControl(c))
            out += ' ';
        else if (const auto byte = cp1252ByteOf(c))
            out += static_cast<char>(*byte);
        else
            out += '?';
    }
    return out;
}

bool isBlankLabel(std::string_view utf8) {
    // Every byte of a multi-byte character is 0x80 or above, so it counts as a mark.
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Printable ASCII goes out as it is. One character outside that range, even a control, turns the
// whole title into UTF-16BE, whose byte order mark tells readers the encoding.
std::string outlineTitleBytes(std::string_view utf8) {
    const std::u32string text = limitedCodePoints(utf8);
    if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x20 && c < 0x7F; }))
        return std::string(text.begin(), text.end());
    return utf16Bytes(text);
}

} // namespace parvello
