#pragma once

// The Unicode fonts a brochure can embed for labels the standard PDF font cannot write, found
// through fontconfig: the fonts closest to DejaVu Sans first, then every other installed font, so
// that CJK and other scripts find a face where one is installed. Only TrueType outlines are
// taken, the only kind the PDF writer can embed.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace parvello {

struct FontFace {
    std::string file;
    int index = 0; // the face within a font collection (.ttc)
};

class UnicodeFonts {
public:
    // The fonts installed on this system, looked up once.
    static const UnicodeFonts& installed();

    ~UnicodeFonts();
    UnicodeFonts(const UnicodeFonts&) = delete;
    UnicodeFonts& operator=(const UnicodeFonts&) = delete;

    const std::vector<FontFace>& faces() const { return m_faces; }
    // The first face that has a glyph for the character, as an index into faces().
    std::optional<std::size_t> faceFor(char32_t c) const;

private:
    UnicodeFonts();
    std::vector<FontFace> m_faces;
    std::vector<void*> m_coverage; // one fontconfig character set per face
};

} // namespace parvello
