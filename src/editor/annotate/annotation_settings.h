#pragma once

// The colour, line width and font the annotation tools draw with, kept in the settings file's
// section "Annotate" so that the next picture starts where the last one ended.

#include "imaging/picture.h"
#include "imaging/result.h"
#include "settings/ini_file.h"

#include <string>

namespace parvello {

struct AnnotationStyle {
    static constexpr int MinWidth = 1;
    static constexpr int MaxWidth = 40;
    static constexpr int MinFontSize = 6;
    static constexpr int MaxFontSize = 200;

    Rgb colour{230, 0, 0};
    int width = 4;
    std::string fontFamily = "DejaVu Sans";
    int fontSize = 20;
    bool textBox = false;
    friend bool operator==(const AnnotationStyle&, const AnnotationStyle&) = default;
};

// Values missing or out of range read as the defaults above.
AnnotationStyle readAnnotationStyle(const IniFile& settings);
Status writeAnnotationStyle(IniFile& settings, const AnnotationStyle& style);

} // namespace parvello
