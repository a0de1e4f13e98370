/*
 * Converts slide labels between UTF-8 in memory and the bytes kept in files. One strict decoder,
 * nextCodePoint, serves validation, storing and splitting into code points, so they agree on what
 * is malformed. One table of 32 code points serves both directions of the Windows-1252 conversion.
 */
#include "presentation/label_text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace parvello {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, as the system's own conversion does.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80..0x9F a byte equals its code point: 0xE9 gives U+00E9, while 0x80 goes through the
// table and gives U+20AC.
char32_t cp1252ToCodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> codePointToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // The position in the table gives the byte: U+2122 is at index 25, so it becomes 0x99.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// Decodes one well-formed UTF-8 sequence at `pos`, advancing it; nothing on a malformed one.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
    // char may be signed, and the comparisons and masks below need values from 0 to 255.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    // The lowest value that needs this many bytes. The overlong pair C0 AF decodes to 0x2F, which
    // is below 0x80 and therefore refused.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // The caller guarantees pos < text.size(), so this subtraction cannot wrap.
    if (text.size() - pos < static_cast<std::size_t>(length))
        return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = at(pos + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // The position moves only on success; codePointsOf relies on that to step over a bad byte
    // itself.
    pos += static_cast<std::size_t>(length);
    return c;
}

// The reverse of nextCodePoint, without its checks: the caller must pass a valid code point.
// U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size())
        if (!nextCodePoint(bytes, pos))
            return false;
    return true;
}

std::string labelToFile(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = nextCodePoint(utf8, pos);
        const auto byte = c ? codePointToCp1252(*c) : std::nullopt;
        // One character without a byte, or one malformed sequence, drops everything converted so
        // far, because a label mixing both encodings could not be read back.
        if (!byte)
            return std::string(utf8);
        out += static_cast<char>(*byte);
    }
    return out;
}

std::u32string codePointsOf(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (const auto c = nextCodePoint(utf8, pos)) {
            out += *c;
        } else {
            out += U'\uFFFD';
            // Skips a single byte, so the ones after it get their own try: E2 82 41 gives U+FFFD,
            // U+FFFD and A.
            ++pos;
        }
    }
    return out;
}

std::string utf8Of(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

std::optional<unsigned char> cp1252ByteOf(char32_t c) {
    return codePointToCp1252(c);
}

std::string labelFromFile(std::string_view bytes) {
    // UTF-8 has to be tried first, since every byte sequence can be decoded as Windows-1252. The
    // bytes E9 74 are malformed UTF-8, so they are converted and become C3 A9 74.
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // Only an estimate: some bytes need three, such as 0x80, and the string then grows.
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(byte)));
    return out;
}

std::string singleLineLabel(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const std::string_view rest = utf8.substr(i);
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Tested before the single control characters, or CR LF would give two blanks.
        if (rest.starts_with("\r\n")) {
            out += ' ';
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += ' ';
        } else if (rest.starts_with("\xC2\x85")) {
            out += ' ';
            ++i;
        } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
            out += ' ';
            // Passes two of the separator's three bytes; the loop's own step passes the third.
            i += 2;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace parvello
