/*
 * Moves an AnnotationStyle into and out of one section of an IniFile, field by field. Reading
 * begins with a default-constructed style, and that same default stands in for a number outside
 * its limits or an empty font name. Writing stores the five fields under the key names that
 * reading looks for, so a key renamed in one function must be renamed in the other.
 */
#include "editor/annotate/annotation_settings.h"

#include "settings/typed_settings.h"

namespace parvello {

namespace {

constexpr const char* Section = "Annotate";

// Red goes into the lowest byte, green into the next and blue into the third: {1, 2, 3} becomes
// 0x030201.
Colour toColour(Rgb c) {
    return static_cast<Colour>(c.r) | static_cast<Colour>(c.g) << 8 |
           static_cast<Colour>(c.b) << 16;
}

// A value outside the limits gives the fallback, not the nearest limit: a stored width of 41 reads
// as 4, not 40.
int inRange(int value, int low, int high, int fallback) {
    return value < low || value > high ? fallback : value;
}

} // namespace

AnnotationStyle readAnnotationStyle(const IniFile& settings) {
    const AnnotationStyle defaults;
    AnnotationStyle style;
    const Colour colour = readColour(settings, Section, "Colour", toColour(defaults.colour));
    style.colour = colourToRgb(colour);
    style.width = inRange(readInteger(settings, Section, "Width", defaults.width),
                          AnnotationStyle::MinWidth, AnnotationStyle::MaxWidth, defaults.width);
    style.fontFamily = settings.readString(Section, "Font", defaults.fontFamily);
    if (style.fontFamily.empty())
        style.fontFamily = defaults.fontFamily;
    style.fontSize =
        inRange(readInteger(settings, Section, "FontSize", defaults.fontSize),
                AnnotationStyle::MinFontSize, AnnotationStyle::MaxFontSize, defaults.fontSize);
    style.textBox = readBool(settings, Section, "TextBox", defaults.textBox);
    return style;
}

Status writeAnnotationStyle(IniFile& settings, const AnnotationStyle& style) {
    // The braced list makes all five writes before the loop looks at the first result, so one
    // failed write does not keep the later ones from being tried. The first failure in list order
    // is returned.
    for (const Status& written : {writeColour(settings, Section, "Colour", toColour(style.colour)),
                                  writeInteger(settings, Section, "Width", style.width),
                                  settings.writeString(Section, "Font", style.fontFamily),
                                  writeInteger(settings, Section, "FontSize", style.fontSize),
                                  writeBool(settings, Section, "TextBox", style.textBox)})
        if (!written)
            return written;
    return {};
}

} // namespace parvello
