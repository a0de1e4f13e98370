#pragma once

// The hidden-text dialog's text as the bytes hidden in a picture: every line followed by a
// carriage return and a line feed, so that pictures hidden by earlier versions read back alike.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

// The lines of `text` (split at line feeds, a carriage return before one dropped), each with
// CR LF after it. An empty text gives no bytes.
std::vector<std::uint8_t> hiddenBytesFromText(std::string_view text);

// Bytes read back as text with line-feed line ends: CR LF and lone CR end a line; the line end
// after the last line is dropped. Zero bytes, which a text box cannot show, are left out.
std::string textFromHiddenBytes(const std::vector<std::uint8_t>& bytes);

} // namespace parvello
