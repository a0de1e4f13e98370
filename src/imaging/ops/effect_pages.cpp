/*
 * Expands a page set into a list by testing bits 1 to 12 in ascending order, so 4190 gives pages
 * 1, 2, 3, 4, 6 and 12.
 */
#include "imaging/ops/effect_pages.h"

namespace parvello {

std::vector<EffectPage> effectPagesOf(std::uint16_t pageSet) {
    constexpr int First = static_cast<int>(EffectPage::Contrast);
    constexpr int Last = static_cast<int>(EffectPage::Fft);
    const bool all = pageSet & 1;
    std::vector<EffectPage> pages;
    for (int bit = First; bit <= Last; ++bit)
        if (all || (pageSet >> bit) & 1)
            pages.push_back(static_cast<EffectPage>(bit));
    return pages;
}

} // namespace parvello
