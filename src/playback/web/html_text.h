#pragma once

// Pieces of an HTML page built from outside text and bytes.

#include "imaging/codec.h"

#include <string>
#include <string_view>

namespace parvello {

// The text with &, <, >, " and ' written as character references, so it is safe both as
// element content and inside a quoted attribute value.
std::string escapeHtml(std::string_view text);

// Standard base64 with padding, appended to `out`.
void appendBase64(ByteView bytes, std::string& out);

} // namespace parvello
