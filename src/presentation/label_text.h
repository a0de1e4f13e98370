#pragma once

// Slide labels live in memory as UTF-8. Presentation files written by older versions of the
// program hold them in the Windows-1252 code page, so the file keeps that form whenever the
// label allows it and falls back to UTF-8 only for text the code page cannot carry.

#include <optional>
#include <string>
#include <string_view>

namespace parvello {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The label as stored in a file: Windows-1252 when every character has a byte there, else the
// UTF-8 text unchanged. Text that is not valid UTF-8 is stored as it is.
std::string labelToFile(std::string_view utf8);

// The label read from a file: taken as UTF-8 when it is valid UTF-8, else decoded from
// Windows-1252. The result is always valid UTF-8.
std::string labelFromFile(std::string_view bytes);

// The code points of UTF-8 text; each byte that starts no well-formed sequence gives U+FFFD.
std::u32string codePointsOf(std::string_view utf8);

// A code point in UTF-8.
std::string utf8Of(char32_t c);

// The Windows-1252 byte of a code point, or nothing when the code page has none for it.
std::optional<unsigned char> cp1252ByteOf(char32_t c);

// The label on one line, for outputs that give each label exactly one: every line break (CR LF,
// CR, LF, NEL, the line and paragraph separators) and every other control character becomes a
// blank.
std::string singleLineLabel(std::string_view utf8);

} // namespace parvello
