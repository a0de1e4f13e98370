// Arbitrary bytes as a settings file: reading must not crash, the text must survive untouched,
// and a stored key must read back without disturbing any other key.

#include "settings/ascii_text.h"
#include "settings/colour.h"
#include "settings/ini_document.h"
#include "settings/settings_values.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using parvello::IniDocument;

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkValueForms(const std::string& text) {
    if (const auto number = parvello::parseInteger(text))
        check(parvello::parseInteger(parvello::formatInteger(*number)) == number);
    if (const auto colour = parvello::parseColour(text))
        check(parvello::parseColour(parvello::formatColour(*colour)) == colour);
}

std::string expectedReadBack(std::string_view value) {
    value = parvello::trimWhiteSpace(value);
    // Cut as the reader does; a value this long is not built from the short fields below.
    check(value.size() <= IniDocument::MaxValueLength);
    return std::string(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniDocument document(text);
    check(document.text() == text);

    static constexpr std::string_view kKeys[][2] = {
        {"Files", "Opendir"},       {"Colors", "Background"}, {"Presentation", "Duration"},
        {"Presentation", "Shrink"}, {"Capture", "Tool"},      {"Startup", "show"},
    };
    for (const auto& key : kKeys)
        if (const auto value = document.value(key[0], key[1])) {
            check(value->size() <= IniDocument::MaxValueLength);
            checkValueForms(*value);
        }

    // The first bytes name a section, a key and a value of their own.
    const std::string_view section = text.substr(0, 8);
    const std::string_view key = text.substr(std::min<std::size_t>(8, size), 8);
    const std::string_view value = text.substr(std::min<std::size_t>(16, size), 24);
    if (!IniDocument::canStore(section, key, value))
        return 0;
    const bool sameKey =
        parvello::equalsIgnoringCase(parvello::trimWhiteSpace(section), "Presentation") &&
        parvello::equalsIgnoringCase(parvello::trimWhiteSpace(key), "Duration");
    const auto before = document.value("Presentation", "Duration");
    document.setValue(section, key, value);
    check(document.value(section, key) == expectedReadBack(value));
    if (!sameKey)
        check(document.value("Presentation", "Duration") == before);

    const IniDocument reread(document.text());
    check(reread.text() == document.text());
    check(reread.value(section, key) == expectedReadBack(value));
    return 0;
}
