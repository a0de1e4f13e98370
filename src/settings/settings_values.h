#pragma once

// The text forms of integer and boolean values in the settings file. Pure conversions; the file
// itself is IniFile's business.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvello {

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X". Hexadecimal covers the
// full 32 bits and is taken as a bit pattern ("$FFFFFFFF" is -1), so colours above $7FFFFFFF
// read back. Anything else, including surrounding text or a value out of range, is nullopt.
std::optional<std::int32_t> parseInteger(std::string_view text);
// Decimal digits, with "-" when negative.
std::string formatInteger(std::int32_t value);

// An integer as above; non-zero is true.
std::optional<bool> parseBool(std::string_view text);
// "1" or "0".
std::string formatBool(bool value);

} // namespace parvello
