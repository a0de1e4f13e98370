// Arbitrary bytes as a user's mimeapps.list and as a desktop entry: reading must not crash, an
// untouched list must write back byte for byte, and a changed key must read back as set while
// every other key keeps the ids it had.

#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/mimeapps_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using parvello::MimeAppsList;

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto list = MimeAppsList::parse(text);
    check(list.text() == text);

    const std::vector<std::string> ours = {"io.github.parvello.Parvello.desktop"};
    const std::string_view others[] = {"image/gif", "text/plain", ""};
    auto changed = list;
    changed.setEntries(parvello::DefaultApplicationsGroup, "image/png", ours);
    check(changed.entries(parvello::DefaultApplicationsGroup, "image/png") == ours);
    for (const std::string_view type : others)
        check(changed.entries(parvello::DefaultApplicationsGroup, type) ==
              list.entries(parvello::DefaultApplicationsGroup, type));
    changed.setEntries(parvello::DefaultApplicationsGroup, "image/png", {});
    check(changed.entries(parvello::DefaultApplicationsGroup, "image/png").empty());

    if (const auto exec = parvello::desktopEntryValue(text, "Exec"))
        (void)parvello::execProgram(*exec);
    return 0;
}
