/*
 * Checks that a picture fed row by row into a ResampleStream comes out byte for byte as resample
 * makes it from the whole picture. The sizes in the table drive one parameterised test, which runs
 * each of them with three filters. A further test asks the cost model which pass goes first, so
 * that the table is known to hold both orders.
 */
#include "imaging/ops/resample_stream.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace parvello {
namespace {

struct StreamCase {
    const char* name;
    int srcWidth, srcHeight, width, height;
};

// Both orders of the two passes, one pass alone, enlarging, and a window that covers the whole
// source.
constexpr StreamCase StreamCases[] = {
    {"ShrinkBoth", 397, 263, 80, 53},  {"WideToNarrow", 1000, 100, 50, 90},
    {"HeightOnly", 120, 301, 120, 41}, {"WidthOnly", 301, 40, 37, 40},
    {"Enlarge", 23, 17, 61, 40},       {"FewRows", 200, 5, 30, 2},
    {"Unchanged", 31, 29, 31, 29},     {"OddSteps", 1001, 997, 333, 10},
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter,
// in place of the raw bytes of the struct.
void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

// These become part of the test names, so each must be unique in the table and made of letters and
// digits.
std::string caseName(const testing::TestParamInfo<StreamCase>& info) {
    return info.param.name;
}

class ResampleStreamSizes : public testing::TestWithParam<StreamCase> {};

TEST_P(ResampleStreamSizes, GivesExactlyTheWholePictureResult) {
    const StreamCase& c = GetParam();
    Picture source = test::noise(c.srcWidth, c.srcHeight, 11);
    source.setDpi(72, 150);
    for (const ResampleFilter filter :
         {ResampleFilter::Lanczos3, ResampleFilter::Triangle, ResampleFilter::Mitchell}) {
        // One stream serves one picture: all source rows go in from top to bottom, and the result
        // is taken after the last one.
        ResampleStream stream(c.srcWidth, c.srcHeight, c.width, c.height, filter);
        for (int y = 0; y < c.srcHeight; ++y)
            stream.pushRow(source.row(y));
        const Picture streamed = stream.take(72, 150);
        const Picture whole = resample(source, c.width, c.height, filter);
        EXPECT_TRUE(streamed == whole) << resampleFilterName(filter);
        EXPECT_EQ(streamed.dpiX(), 72);
        EXPECT_EQ(streamed.dpiY(), 150);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResampleStreamSizes, testing::ValuesIn(StreamCases), caseName);

TEST(ResampleStream, CoversBothOrdersOfThePasses) {
    // Guards the table above: a change to the cost model must not leave one order untested.
    detail::WeightTable h, v;
    // The sizes repeat those of ShrinkBoth and WideToNarrow by hand, so a change to either row of
    // the table must be made here too.
    detail::buildWeightTable(h, 397, 80, ResampleFilter::Lanczos3, 4);
    detail::buildWeightTable(v, 263, 53, ResampleFilter::Lanczos3, 2);
    EXPECT_TRUE(detail::choosePassOrder(397, 263, 80, 53, &h, &v).verticalFirst);
    detail::buildWeightTable(h, 1000, 50, ResampleFilter::Lanczos3, 4);
    detail::buildWeightTable(v, 100, 90, ResampleFilter::Lanczos3, 2);
    EXPECT_FALSE(detail::choosePassOrder(1000, 100, 50, 90, &h, &v).verticalFirst);
}

} // namespace
} // namespace parvello
