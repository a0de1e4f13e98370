#pragma once

// Text as the brochure writes it. Labels are UTF-8; the page text uses a standard PDF font with
// its Windows ANSI encoding where that carries the label, and embedded Unicode fonts for any
// other label, while bookmark titles may hold any character.

#include <string>
#include <string_view>

namespace parvello {

// Labels longer than this are cut for drawing and for bookmarks: no page shows more, and the PDF
// writer limits the length of one string.
inline constexpr std::size_t MaxPdfTextCharacters = 4000;

// Whether the standard fonts can write the label: every character has a Windows ANSI byte (control
// characters count, as they are drawn as blanks).
bool fitsWinAnsi(std::string_view utf8);

// The label in the Windows ANSI encoding of the standard fonts. A character the encoding lacks
// becomes "?", a control character a blank, so the text never breaks the page.
std::string winAnsiText(std::string_view utf8);

// Whether a label draws nothing: empty once blanks and control characters are taken from both
// ends.
bool isBlankLabel(std::string_view utf8);

// A label as it is laid out on a line, left to right: right-to-left runs reversed by the Unicode
// bidirectional algorithm, control characters as blanks, cut to MaxPdfTextCharacters.
struct VisualLabel {
    std::u32string drawn; // the glyphs to draw: Arabic letters in their joined forms
    std::u32string read;  // the same places with the characters as typed, for copying the text
};
VisualLabel visualLabel(std::string_view utf8);

// Text as UTF-16BE behind its byte order mark, in hexadecimal, as a PDF hex string holds it.
std::string utf16HexText(std::u32string_view text);

// A bookmark title as PDF string bytes: printable ASCII stays as it is, any other text becomes
// UTF-16BE behind its byte order mark, which PDF readers take for Unicode.
std::string outlineTitleBytes(std::string_view utf8);

} // namespace parvello
