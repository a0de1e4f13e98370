#pragma once

// The small arithmetic of the editor's dialogs, kept apart from the windows so it is tested
// without them and is the same in the command-line tool.

#include <optional>
#include <string_view>

namespace parvello {

// A typed field as a decimal whole number: optional spaces around, an optional sign, digits,
// within 32 bits. Anything else is no number.
std::optional<int> wholeNumber(std::string_view text);
// The same, with anything else counting as 0.
int wholeNumberOrZero(std::string_view text);
// The typed number when it lies from `minimum` to `maximum`, else nothing.
std::optional<int> wholeNumberIn(std::string_view text, int minimum, int maximum);

// The other side that keeps a picture's proportions when one side is typed:
// Round(typed x otherStart / typedStart) with halves to the even neighbour, the product taken
// as a whole number first. 0 when the picture had no size. Results beyond 32 bits are clamped.
int proportionalSide(long long typed, long long typedStart, long long otherStart);

// Rounds to the nearest whole number with halves to the even neighbour.
long long roundHalfEven(long long numerator, long long denominator);

} // namespace parvello
