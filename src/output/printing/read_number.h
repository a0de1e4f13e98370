#pragma once

// Numbers typed into the print dialog: people write decimals with a comma or a point whatever
// the system's convention, so both are read.

#include <string_view>

namespace parvello {

// The text as a number with `decimalSeparator` ('.' or ','); failing that, with its first comma
// turned into a point, or else its first point into a comma; failing that, `fallback`. Blanks
// around the number are allowed; anything else, and infinities or NaN, give the fallback.
double ReadNumber(std::string_view text, double fallback, char decimalSeparator = '.');

} // namespace parvello
