/*
 * Parses typed text into bounded integers and rounds ratios with integer arithmetic alone. The
 * other two parsers go through wholeNumber, so all three accept the same spellings, and
 * proportionalSide takes its halves-to-even rule from roundHalfEven. No state is kept, so calls
 * may come in any order.
 */
#include "imaging/ops/dialog_arithmetic.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace parvello {

std::optional<int> wholeNumber(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // std::from_chars reads a minus but no plus, so the plus is dropped here; without the second
    // check "+-5" would pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits must run to the end of the text, so "12px" fails here, as does a value beyond int.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int wholeNumberOrZero(std::string_view text) {
    return wholeNumber(text).value_or(0);
}

std::optional<int> wholeNumberIn(std::string_view text, int minimum, int maximum) {
    const auto value = wholeNumber(text);
    if (!value || *value < minimum || *value > maximum)
        return std::nullopt;
    return value;
}

long long roundHalfEven(long long numerator, long long denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    long long quotient = numerator / denominator;
    long long remainder = numerator % denominator;
    // Division truncates toward zero, so this turns it into a floor: -7 / 2 gives -3 remainder -1,
    // then -4 remainder 1, a tie that stays at the even -4.
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    // remainder is now in [0, denominator): compare twice it with the denominator.
    const long long twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

int proportionalSide(long long typed, long long typedStart, long long otherStart) {
    if (typedStart == 0)
        return 0;
    // Typed values and picture sides are 32-bit, so the product fits in 64 bits.
    const long long side = roundHalfEven(typed * otherStart, typedStart);
    return static_cast<int>(std::clamp<long long>(side, INT_MIN, INT_MAX));
}

} // namespace parvello
