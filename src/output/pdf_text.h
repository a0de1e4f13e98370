#pragma once

// Text as the brochure writes it. Labels are UTF-8; the page text uses a standard PDF font with
// its Windows ANSI encoding, which has no glyph for most of Unicode, while bookmark titles may
// hold any character.

#include <string>
#include <string_view>

namespace parvello {

// Labels longer than this are cut for drawing and for bookmarks: no page shows more, and the PDF
// writer limits the length of one string.
inline constexpr std::size_t MaxPdfTextCharacters = 4000;

// The label in the Windows ANSI encoding of the standard fonts. A character the encoding lacks
// becomes "?", a control character a blank, so the text never breaks the page.
std::string winAnsiText(std::string_view utf8);

// Whether a label draws nothing: empty once blanks and control characters are taken from both
// ends.
bool isBlankLabel(std::string_view utf8);

// A bookmark title as PDF string bytes: printable ASCII stays as it is, any other text becomes
// UTF-16BE behind its byte order mark, which PDF readers take for Unicode.
std::string outlineTitleBytes(std::string_view utf8);

} // namespace parvello
