#pragma once

// The scanner chosen with "Select scanner", shared by the editor's and the designer's "Acquire".
// Kept in the settings file as section "Scanner", key "Device" (a SANE device name such as
// "test:0"); empty or missing means the first scanner found.

#include "settings/ini_file.h"

#include <string>

namespace parvello {

std::string readScannerChoice(const IniFile& file);
Status writeScannerChoice(IniFile& file, const std::string& device);

} // namespace parvello
