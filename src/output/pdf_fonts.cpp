/*
 * Builds two parallel lists from fontconfig's sorted set, the place of each usable face and the
 * characters it covers. faceFor() walks them in that order, so the closest font with the character
 * wins and its index fits both. When fontconfig gives nothing, the lists stay empty and lookups
 * find no face.
 */
#include "output/pdf_fonts.h"

#include <fontconfig/fontconfig.h>
#include <string_view>

namespace parvello {

namespace {

bool isTrueType(FcPattern* font) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string_view(reinterpret_cast<const char*>(format)) != "TrueType")
        return false;
    FcBool outline = FcFalse;
    // A pattern that does not say whether it has outlines passes; an explicit false is refused.
    return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || outline;
}

} // namespace

const UnicodeFonts& UnicodeFonts::installed() {
    static const UnicodeFonts fonts;
    return fonts;
}

UnicodeFonts::UnicodeFonts() {
    if (!FcInit())
        return;
    // Bold and oblique, as the standard font of the labels is.
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold:oblique"));
    if (!wanted)
        return;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no new characters. Trimming could drop a TrueType font because
    // one skipped below covers the same characters.
    FcFontSet* sorted = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result);
    FcPatternDestroy(wanted);
    if (!sorted)
        return;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* coverage = nullptr;
        int index = 0;
        if (!isTrueType(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &coverage) != FcResultMatch)
            continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        m_faces.push_back({reinterpret_cast<const char*>(file), index});
        // The path and character set belong to `sorted`, so both are taken over before it is
        // destroyed.
        m_coverage.push_back(FcCharSetCopy(coverage));
    }
    FcFontSetDestroy(sorted);
}

UnicodeFonts::~UnicodeFonts() {
    for (void* coverage : m_coverage)
        FcCharSetDestroy(static_cast<FcCharSet*>(coverage));
}

std::optional<std::size_t> UnicodeFonts::faceFor(char32_t c) const {
    for (std::size_t i = 0; i < m_coverage.size(); ++i)
        if (FcCharSetHasChar(static_cast<FcCharSet*>(m_coverage[i]), c))
            return i;
    return std::nullopt;
}

} // namespace parvello
