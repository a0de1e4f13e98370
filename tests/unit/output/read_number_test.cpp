/*
 * Reads typed numbers with a comma or a point as the decimal sign, for either system separator,
 * and expects the default for text that isn't wholly one finite number.
 */
#include "output/printing/read_number.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

struct Case {
    const char* text;
    char separator;
    double expected;
};

TEST(ReadNumber, CommaOrPointWhateverTheSystemUses) {
    const Case cases[] = {
        {"1.5", '.', 1.5},
        {"1,5", '.', 1.5},
        {"1.5", ',', 1.5},
        {"1,5", ',', 1.5},
        {"2", '.', 2},
        {" 0.25 ", '.', 0.25},
        {"-1,25", '.', -1.25},
        {"+3", '.', 3},
        {"1e2", '.', 100},
        {".5", '.', 0.5},
        // Text that is no number in either form gives the default.
        {"1,5.0", '.', 7},
        {"1,5.0", ',', 7},
        {"abc", '.', 7},
        {"", '.', 7},
        {"1.2.3", '.', 7},
        {"inf", '.', 7},
        {"nan", '.', 7},
        {"2in", '.', 7},
        {"+-1", '.', 7},
        {"1e999", '.', 7},
    };
    // The default is 7, a value that no valid case has, so a 7 can't be mistaken for a number that
    // was read.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReadNumber(c.text, 7, c.separator), c.expected)
            << '"' << c.text << "\" with '" << c.separator << "'";
}

} // namespace
} // namespace parvello
