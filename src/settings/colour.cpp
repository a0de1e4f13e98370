#include "settings/colour.h"

#include "settings/ascii_text.h"
#include "settings/settings_values.h"

#include <array>
#include <cstdio>

namespace parvello {

namespace {

struct NamedColour {
    std::string_view name;
    Colour value;
};

// Writing takes the first name that matches, so of two names for one value the first is written;
// the spare names clDkGray and clLtGray come last and are only read.
constexpr NamedColour kNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0x80000000},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
    {"clHotLight", 0x8000001A},
    {"clGradientActiveCaption", 0x8000001B},
    {"clGradientInactiveCaption", 0x8000001C},
    {"clMenuHighlight", 0x8000001D},
    {"clMenuBar", 0x8000001E},
    {"clDkGray", 0x808080},
    {"clLtGray", 0xC0C0C0},
};

// Indexed by the low byte of a system colour.
constexpr std::array<Rgb, 31> kSystemPalette = {{
    {200, 200, 200}, // scroll bar
    {0, 0, 0},       // desktop background
    {153, 180, 209}, // active caption
    {191, 205, 219}, // inactive caption
    {240, 240, 240}, // menu
    {255, 255, 255}, // window
    {100, 100, 100}, // window frame
    {0, 0, 0},       // menu text
    {0, 0, 0},       // window text
    {0, 0, 0},       // caption text
    {180, 180, 180}, // active border
    {244, 247, 252}, // inactive border
    {171, 171, 171}, // application work space
    {0, 120, 215},   // highlight
    {255, 255, 255}, // highlight text
    {240, 240, 240}, // button face
    {160, 160, 160}, // button shadow
    {109, 109, 109}, // grey text
    {0, 0, 0},       // button text
    {0, 0, 0},       // inactive caption text
    {255, 255, 255}, // button highlight
    {105, 105, 105}, // 3D dark shadow
    {227, 227, 227}, // 3D light
    {0, 0, 0},       // tooltip text
    {255, 255, 225}, // tooltip background
    {0, 0, 0},       // (no entry)
    {0, 102, 204},   // hot-tracked item
    {185, 209, 234}, // gradient of the active caption
    {215, 228, 242}, // gradient of the inactive caption
    {51, 153, 255},  // menu highlight
    {240, 240, 240}, // menu bar
}};

} // namespace

std::optional<Colour> parseColour(std::string_view text) {
    for (const NamedColour& named : kNames)
        if (equalsIgnoringCase(text, named.name))
            return named.value;
    if (const std::optional<std::int32_t> value = parseInteger(text))
        return static_cast<Colour>(*value);
    return std::nullopt;
}

std::string formatColour(Colour colour) {
    for (const NamedColour& named : kNames)
        if (named.value == colour)
            return std::string(named.name);
    char text[10];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
    return text;
}

Rgb colourToRgb(Colour colour) {
    if (isSystemColour(colour)) {
        const std::size_t index = colour & 0xFF;
        return index < kSystemPalette.size() ? kSystemPalette[index] : Rgb{};
    }
    return {static_cast<std::uint8_t>(colour & 0xFF),
            static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

} // namespace parvello
