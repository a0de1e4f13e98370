// Undoing each PNG filter, row by row and two Paeth rows at once, against the filters'
// definitions computed byte by byte: every pixel size, rows of odd lengths and long ones, in
// place and into another buffer.

#include "imaging/codecs/png_unfilter.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace parvello::test {
namespace {

using codecs::unfilterPngRow;
using Row = std::vector<std::uint8_t>;

// What the filter's definition gives for `row`, one byte after another.
Row unfilteredByDefinition(std::uint8_t filter, const Row& row, const Row* above, int bpp) {
    // Holds finished bytes as it fills, since the left neighbour is taken from out and not from
    // the filtered row.
    Row out(row.size());
    const auto step = static_cast<std::size_t>(bpp);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // a is the byte one pixel to the left, b the one above and c the one above to the left.
        // Neighbours outside the picture count as 0, which covers the first pixel and the first
        // row.
        const int a = i >= step ? out[i - step] : 0;
        const int b = above ? (*above)[i] : 0;
        const int c = above && i >= step ? (*above)[i - step] : 0;
        // Paeth's estimate is a + b - c. Its distances from a, b and c simplify to these three
        // terms; they are computed as int because they can be negative before abs.
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        // Ties go to a, then b, then c. With a = 2, b = 14, c = 10 the distances are 4, 8 and 4,
        // so a wins over c.
        const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        const int predicted = filter == 1   ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                              : filter == 4 ? paeth
                                            : 0;
        // The sum wraps modulo 256, as PNG filtering requires: 200 + 100 gives 44. The average in
        // filter 3 is different: a + b is halved as an int, without wrapping first.
        out[i] = static_cast<std::uint8_t>(row[i] + predicted);
    }
    return out;
}

// The generator is passed by reference, so successive rows differ while the fixed seeds in the
// tests make each run repeat the same bytes. Bytes 11 to 14 copy byte 10, for example, which gives
// a run of five.
Row randomRow(std::size_t bytes, std::mt19937& random) {
    Row row(bytes);
    // Runs of one value among noise: Paeth's ties and its three choices all come up.
    for (std::size_t i = 0; i < bytes; ++i)
        row[i] = i % 11 < 4 && i > 0 ? row[i - 1] : static_cast<std::uint8_t>(random());
    return row;
}

TEST(PngUnfilterTest, EveryFilterAndPixelSizeGivesTheDefinitionsBytes) {
    std::mt19937 random(17);
    for (const int bpp : {1, 2, 3, 4, 6, 8})
        for (const std::size_t pixels : {std::size_t{1}, std::size_t{2}, std::size_t{5},
                                         std::size_t{6}, std::size_t{17}, std::size_t{1921}})
            for (std::uint8_t filter = 0; filter < codecs::PngFilterCount; ++filter)
                for (const bool firstRow : {true, false}) {
                    // With this many nested cases, a failure is only useful if it names its
                    // combination.
                    SCOPED_TRACE("bpp " + std::to_string(bpp) + ", " + std::to_string(pixels) +
                                 " pixels, filter " + std::to_string(filter) +
                                 (firstRow ? ", first row" : ""));
                    const std::size_t bytes = pixels * static_cast<std::size_t>(bpp);
                    // Drawn for the first row too, although it is not used there, so each round
                    // takes the same amount from the generator.
                    const Row above = randomRow(bytes, random);
                    const Row row = randomRow(bytes, random);
                    const Row* aboveRow = firstRow ? nullptr : &above;
                    const Row expected = unfilteredByDefinition(filter, row, aboveRow, bpp);

                    // A guard byte past the row must stay as it is.
                    Row out(bytes + 1, 0xa5);
                    // Source and destination are separate here. The null row above stands for the
                    // first row of a picture.
                    unfilterPngRow(filter, row.data(), out.data(),
                                   firstRow ? nullptr : above.data(), bytes, bpp);
                    EXPECT_EQ(Row(out.begin(), out.end() - 1), expected);
                    EXPECT_EQ(out.back(), 0xa5);

                    // Now source and destination are one buffer, so each filtered byte has to be
                    // read before its result is written over it. The expected bytes are the same
                    // as before.
                    Row inPlace = row;
                    inPlace.push_back(0x5a);
                    unfilterPngRow(filter, inPlace.data(), inPlace.data(),
                                   firstRow ? nullptr : above.data(), bytes, bpp);
                    EXPECT_EQ(Row(inPlace.begin(), inPlace.end() - 1), expected);
                    EXPECT_EQ(inPlace.back(), 0x5a);
                }
}

TEST(PngUnfilterTest, TwoPaethRowsAtOnceGiveTheDefinitionsBytes) {
    std::mt19937 random(19);
    // These are the pixel sizes for which the pair function is required to accept the work;
    // OtherRowPairsAreLeftAlone has it refuse sizes 1 and 6.
    for (const int bpp : {3, 4})
        for (const std::size_t pixels :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1921}})
            for (const bool inPlace : {false, true}) {
                SCOPED_TRACE("bpp " + std::to_string(bpp) + ", " + std::to_string(pixels) +
                             " pixels" + (inPlace ? ", in place" : ""));
                const std::size_t bytes = pixels * static_cast<std::size_t>(bpp);
                const Row above = randomRow(bytes, random);
                const Row upper = randomRow(bytes, random);
                const Row lower = randomRow(bytes, random);
                const Row upperExpected = unfilteredByDefinition(4, upper, &above, bpp);
                // The lower row is predicted from the decoded upper row, not from its filtered
                // bytes. An implementation working on both at once must therefore finish the upper
                // pixels before the lower ones that need them.
                const Row lowerExpected = unfilteredByDefinition(4, lower, &upperExpected, bpp);

                // In place, the output starts as a copy of the filtered input; otherwise it holds
                // filler that must be overwritten. The guard byte is appended afterwards, and the
                // length passed on stays at bytes.
                Row upperOut = inPlace ? upper : Row(bytes, 0xa5);
                Row lowerOut = inPlace ? lower : Row(bytes, 0xa5);
                upperOut.push_back(0x5a);
                lowerOut.push_back(0x5a);
                // The arguments are filter, source and destination for the upper row, the same for
                // the lower one, then the decoded row above both. A false result means that
                // nothing was decoded, so comparing further would be pointless.
                ASSERT_TRUE(codecs::unfilterPngRowPair(4, inPlace ? upperOut.data() : upper.data(),
                                                       upperOut.data(), 4,
                                                       inPlace ? lowerOut.data() : lower.data(),
                                                       lowerOut.data(), above.data(), bytes, bpp));
                EXPECT_EQ(Row(upperOut.begin(), upperOut.end() - 1), upperExpected);
                EXPECT_EQ(Row(lowerOut.begin(), lowerOut.end() - 1), lowerExpected);
                EXPECT_EQ(upperOut.back(), 0x5a);
                EXPECT_EQ(lowerOut.back(), 0x5a);
            }
}

TEST(PngUnfilterTest, OtherRowPairsAreLeftAlone) {
    struct Case {
        std::uint8_t upperFilter, lowerFilter;
        bool hasAbove;
        int bpp;
        std::size_t bytes;
    };
    // Each case departs in one point from an acceptable pair of 30 bytes with 3-byte pixels: the
    // lower filter, the upper filter, no row above, pixel size 1, pixel size 6, and 31 bytes,
    // which is not a whole number of pixels.
    const Case cases[] = {
        {4, 3, true, 3, 30}, {1, 4, true, 3, 30}, {4, 4, false, 3, 30},
        {4, 4, true, 1, 30}, {4, 4, true, 6, 30}, {4, 4, true, 3, 31},
    };
    std::mt19937 random(23);
    for (const Case& c : cases) {
        SCOPED_TRACE("filters " + std::to_string(c.upperFilter) + " and " +
                     std::to_string(c.lowerFilter) + ", bpp " + std::to_string(c.bpp));
        const Row above = randomRow(c.bytes, random);
        const Row upper = randomRow(c.bytes, random), lower = randomRow(c.bytes, random);
        // Different fill values for the two outputs. Both must survive, so a refusal has to come
        // before the first write, and a caller can still decode the rows singly.
        Row upperOut(c.bytes, 1), lowerOut(c.bytes, 2);
        EXPECT_FALSE(codecs::unfilterPngRowPair(
            c.upperFilter, upper.data(), upperOut.data(), c.lowerFilter, lower.data(),
            lowerOut.data(), c.hasAbove ? above.data() : nullptr, c.bytes, c.bpp));
        EXPECT_EQ(upperOut, Row(c.bytes, 1));
        EXPECT_EQ(lowerOut, Row(c.bytes, 2));
    }
}

} // namespace
} // namespace parvello::test
