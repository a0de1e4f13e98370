#pragma once

#include <string>
#include <string_view>

namespace parvello::tool {

// The text as a quoted JSON string. The text must be UTF-8; it passes through unchanged except
// for the quote, the backslash and control characters, which are escaped.
std::string jsonString(std::string_view utf8);

} // namespace parvello::tool
