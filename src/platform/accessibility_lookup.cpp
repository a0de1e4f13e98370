#include "platform/accessibility_lookup.h"

namespace parvello {

bool looksMasked(const std::string& shownText) {
    if (shownText.empty())
        return false;
    // What toolkits draw in place of each secret character: *, the bullet, the black circle and
    // the black small circle.
    static const std::string masks[] = {"*", "\u2022", "\u25CF", "\u26AB", "\u2219"};
    std::size_t at = 0;
    while (at < shownText.size()) {
        bool matched = false;
        for (const std::string& mask : masks)
            if (shownText.compare(at, mask.size(), mask) == 0) {
                at += mask.size();
                matched = true;
                break;
            }
        if (!matched)
            return false;
    }
    return true;
}

} // namespace parvello
