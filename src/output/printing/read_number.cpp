/*
 * Turns typed text into a double in at most two strict parses: first with the caller's separator,
 * then with one comma or point exchanged for the other mark. A parse takes the whole text or
 * nothing, so leftover characters lead to the fallback, not to a partly read number.
 */
#include "output/printing/read_number.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace parvello {

namespace {

std::optional<double> parseDecimal(std::string_view text, char separator) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // A plus sign is fine in a typed number, but from_chars takes only the minus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    // from_chars knows only the point, so the other mark must not pass for one.
    const char other = separator == '.' ? ',' : '.';
    if (text.empty() || text.find(other) != std::string_view::npos)
        return std::nullopt;
    std::string normal(text);
    for (char& c : normal)
        if (c == separator)
            c = '.';
    double value = 0;
    const char* end = normal.data() + normal.size();
    const auto [stop, error] = std::from_chars(normal.data(), end, value);
    // from_chars is content with a number at the front and also reads "inf" and "nan", hence the
    // three tests: "12 mm" stops at the space, short of the end, and is refused.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

double ReadNumber(std::string_view text, double fallback, char decimalSeparator) {
    if (const auto value = parseDecimal(text, decimalSeparator))
        return *value;
    // With '.' as separator, "1,5" becomes "1.5" and is read; "1,234.5" becomes "1.234.5", stops
    // at the second point and gives the fallback.
    std::string swapped(text);
    if (const auto comma = swapped.find(','); comma != std::string::npos)
        swapped[comma] = '.';
    else if (const auto point = swapped.find('.'); point != std::string::npos)
        swapped[point] = ',';
    if (const auto value = parseDecimal(swapped, decimalSeparator))
        return *value;
    return fallback;
}

} // namespace parvello
