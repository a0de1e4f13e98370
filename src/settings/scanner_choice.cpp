/*
 * Stores the scanner's device name under a fixed section and key, and reads a missing entry as an
 * empty string.
 */
#include "settings/scanner_choice.h"

namespace parvello {

namespace {
constexpr std::string_view Section = "Scanner";
constexpr std::string_view Key = "Device";
} // namespace

std::string readScannerChoice(const IniFile& file) {
    return file.readString(Section, Key, "");
}

Status writeScannerChoice(IniFile& file, const std::string& device) {
    return file.writeString(Section, Key, device);
}

} // namespace parvello
