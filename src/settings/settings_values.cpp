#include "settings/settings_values.h"

namespace parvello {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> parseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    if (text.starts_with('$'))
        return parseHex(text.substr(1));
    if (text.starts_with("0x") || text.starts_with("0X"))
        return parseHex(text.substr(2));
    return parseDecimal(text);
}

std::string formatInteger(std::int32_t value) {
    return std::to_string(value);
}

std::optional<bool> parseBool(std::string_view text) {
    const std::optional<std::int32_t> value = parseInteger(text);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

std::string formatBool(bool value) {
    return value ? "1" : "0";
}

} // namespace parvello
