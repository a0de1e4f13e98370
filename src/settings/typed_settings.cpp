/*
 * Converts between typed values and the strings that IniFile stores, keeping no state of its own.
 * Each reader fetches the text and parses it, and each writer formats the value and passes on the
 * file's Status.
 */
#include "settings/typed_settings.h"

#include "settings/settings_values.h"

namespace parvello {

std::int32_t readInteger(const IniFile& file, std::string_view section, std::string_view key,
                         std::int32_t fallback) {
    // The empty default does not parse as an integer, so a missing key and a malformed one such as
    // "12px" both end at the caller's fallback.
    return parseInteger(file.readString(section, key, {})).value_or(fallback);
}

Status writeInteger(IniFile& file, std::string_view section, std::string_view key,
                    std::int32_t value) {
    return file.writeString(section, key, formatInteger(value));
}

bool readBool(const IniFile& file, std::string_view section, std::string_view key, bool fallback) {
    return parseBool(file.readString(section, key, {})).value_or(fallback);
}

Status writeBool(IniFile& file, std::string_view section, std::string_view key, bool value) {
    return file.writeString(section, key, formatBool(value));
}

Colour readColour(const IniFile& file, std::string_view section, std::string_view key,
                  Colour fallback) {
    return parseColour(file.readString(section, key, {})).value_or(fallback);
}

Status writeColour(IniFile& file, std::string_view section, std::string_view key, Colour value) {
    return file.writeString(section, key, formatColour(value));
}

} // namespace parvello
