#pragma once

// Integer, boolean and colour values in a settings file, in the file's text forms. A value that
// is missing or does not convert reads as the caller's default.

#include "settings/colour.h"
#include "settings/ini_file.h"

#include <cstdint>
#include <string_view>

namespace parvello {

std::int32_t readInteger(const IniFile& file, std::string_view section, std::string_view key,
                         std::int32_t fallback);
Status writeInteger(IniFile& file, std::string_view section, std::string_view key,
                    std::int32_t value);

bool readBool(const IniFile& file, std::string_view section, std::string_view key, bool fallback);
Status writeBool(IniFile& file, std::string_view section, std::string_view key, bool value);

Colour readColour(const IniFile& file, std::string_view section, std::string_view key,
                  Colour fallback);
Status writeColour(IniFile& file, std::string_view section, std::string_view key, Colour value);

} // namespace parvello
