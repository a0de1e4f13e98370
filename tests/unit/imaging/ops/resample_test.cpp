/*
 * Checks resample against several yardsticks: rules with exact answers, a slow filter in double
 * precision written out here, fixtures from ImageMagick, and its own output with other thread
 * counts, destinations and repeated calls. Many sources come from makeTestPicture, and compare
 * boils two pictures down to a mean and a largest difference for the tests that allow a tolerance.
 * The last part works below resample: it feeds the same random samples to the portable and the
 * AVX2 row loops, which must agree exactly.
 */
#include "imaging/ops/resample.h"
#include "imaging/ops/resample_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace parvello {
namespace {

// None must stay first, because a test below picks from index 1 on to get the filters that have a
// kernel.
constexpr ResampleFilter AllFilters[] = {ResampleFilter::None,    ResampleFilter::Triangle,
                                         ResampleFilter::Hermite, ResampleFilter::Bell,
                                         ResampleFilter::BSpline, ResampleFilter::Lanczos3,
                                         ResampleFilter::Mitchell};

struct SizePair {
    int srcWidth, srcHeight, width, height;
};

// Shrinking, enlarging, both at once, single pixels, single rows and columns, odd sizes, and
// sides that keep their length.
constexpr SizePair SizePairs[] = {
    {97, 61, 40, 25}, {40, 25, 97, 61}, {97, 61, 150, 20}, {97, 61, 13, 120}, {1, 1, 1, 1},
    {1, 1, 17, 9},    {17, 9, 1, 1},    {1, 50, 1, 7},     {50, 1, 7, 1},     {1, 50, 33, 1},
    {50, 1, 1, 33},   {64, 48, 64, 31}, {64, 48, 99, 48},  {333, 3, 5, 200},  {7, 5, 7, 5},
};

std::string describe(const SizePair& s, ResampleFilter filter) {
    return std::to_string(s.srcWidth) + "x" + std::to_string(s.srcHeight) + " -> " +
           std::to_string(s.width) + "x" + std::to_string(s.height) + " with " +
           std::string(resampleFilterName(filter));
}

// Gradients, hard edges and single bright pixels: everything a resampler can get wrong.
Picture makeTestPicture(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red runs from 0 in the first column to 255 in the last, and green does the same down
            // the rows. The max keeps a side of one pixel from dividing by zero. Blue is a checker
            // of cells 5 wide and 3 high, so it has hard edges in both directions.
            Rgb c{static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                  static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)),
                  static_cast<std::uint8_t>(((x / 5 + y / 3) % 2) ? 255 : 0)};
            // The bright pixels stand alone, the first at (3, 2) and then every 11 columns and 7
            // rows.
            if (x % 11 == 3 && y % 7 == 2)
                c = {255, 255, 255};
            // This comes last, so the lower right part is plain black and covers any bright pixel
            // there.
            if (x > width / 2 && y > height / 2)
                c = {0, 0, 0};
            p.setPixel(x, y, c);
        }
    return p;
}

Picture readPpm(const std::string& name) {
    std::ifstream in(std::string(PARVELLO_TEST_DATA) + "/ops/" + name, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // The extraction stops right behind the maximum value. The one whitespace character that ends
    // the header must be skipped, or all samples would be shifted by a byte.
    in.get();
    if (!in || magic != "P6" || maxval != 255 || width <= 0 || height <= 0) {
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller has to check
        // for the null picture returned here.
        ADD_FAILURE() << "cannot read the fixture " << name;
        return {};
    }
    Picture p(width, height);
    // The samples are read in one go, which relies on the picture keeping its rows as red, green,
    // blue bytes without gaps, as the file does.
    in.read(reinterpret_cast<char*>(p.bytes().data()),
            static_cast<std::streamsize>(p.bytes().size()));
    if (!in)
        ADD_FAILURE() << "the fixture " << name << " is cut short";
    return p;
}

struct Difference {
    double mean = 0;
    int max = 0;
};

// Both pictures must have the same size and must not be empty: the loop takes its length from `a`,
// and the mean divides by it. The mean is per sample, so a pixel counts three times.
Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    const auto x = a.bytes();
    const auto y = b.bytes();
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int diff = std::abs(int{x[i]} - int{y[i]});
        d.mean += diff;
        d.max = std::max(d.max, diff);
    }
    d.mean /= static_cast<double>(x.size());
    return d;
}

// The kernels, written out again from their textbook definitions.
double referenceKernel(ResampleFilter filter, double x) {
    // The kernels are symmetric, so the positive half is enough. This must come before `cubic`
    // below, which copies x when it is created.
    x = std::abs(x);
    // The value at zero is the limit of sin(t) / t, where the formula itself would be 0 / 0.
    const auto sinc = [](double t) {
        return t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    };
    // The family of cubics with two parameters that both BSpline and Mitchell belong to. The two
    // pieces meet at 1: with b = 1 and c = 0 each gives 1/6 there, and the value at 0 is 4/6.
    // Beyond 2 the kernel is zero.
    const auto cubic = [x](double b, double c) {
        if (x < 1.0)
            return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x +
                    (6 - 2 * b)) /
                   6;
        if (x < 2.0)
            return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x +
                    (8 * b + 24 * c)) /
                   6;
        return 0.0;
    };
    switch (filter) {
    case ResampleFilter::Triangle:
        return std::max(0.0, 1.0 - x);
    case ResampleFilter::Hermite:
        return x < 1.0 ? 2 * x * x * x - 3 * x * x + 1 : 0.0;
    case ResampleFilter::Bell:
        // The pieces join at 0.5, where 0.75 - 0.25 and 0.5 * 1 * 1 both give 0.5.
        return x < 0.5 ? 0.75 - x * x : (x < 1.5 ? 0.5 * (x - 1.5) * (x - 1.5) : 0.0);
    case ResampleFilter::BSpline:
        return cubic(1.0, 0.0);
    case ResampleFilter::Lanczos3:
        return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
    case ResampleFilter::Mitchell:
        return cubic(1.0 / 3.0, 1.0 / 3.0);
    // None has no kernel. The zero returned for it would make referenceWeights divide by a sum of
    // zero, so the tests that use the reference leave None out.
    case ResampleFilter::None:
        break;
    }
    return 0.0;
}

// Weights of every source pixel for one output pixel along one axis, in double precision: the
// kernel widened by the scale factor when shrinking, taps outside the picture left out and the
// rest normalised.
std::vector<double> referenceWeights(ResampleFilter filter, int srcSize, int dstSize, int out) {
    std::vector<double> w(static_cast<std::size_t>(srcSize), 0.0);
    // An axis that keeps its length is copied and not filtered. Without this, BSpline would blur
    // it, as its weight for the pixel itself is just 2/3.
    if (srcSize == dstSize) {
        w[out] = 1.0;
        return w;
    }
    const double scale = static_cast<double>(srcSize) / dstSize;
    // When enlarging, the kernel keeps its own width and is not narrowed, as it could then fall
    // between two source pixels.
    const double stretch = std::max(1.0, scale);
    // Positions are measured in source pixels, with the centre of pixel i at i + 0.5. From 97 to
    // 40 the scale is 2.425, so output pixel 0 has its centre at 1.2125, and source pixel 0 is
    // evaluated at (0.5 - 1.2125) / 2.425, about -0.29.
    const double centre = (out + 0.5) * scale;
    double sum = 0.0;
    for (int i = 0; i < srcSize; ++i) {
        w[i] = referenceKernel(filter, (i + 0.5 - centre) / stretch);
        sum += w[i];
    }
    // Near an edge some taps are missing and the sum is no longer that of the full kernel.
    // Dividing by it keeps the brightness there.
    for (double& v : w)
        v /= sum;
    return w;
}

// The straightforward slow way: every output pixel as a direct two-dimensional sum over the
// source, rounded and clamped once at the end.
Picture referenceResample(const Picture& src, int width, int height, ResampleFilter filter) {
    // The weights along one axis do not depend on the other, so they are worked out once per
    // output column and once per output row. The weight of a source pixel is the product of the
    // two.
    std::vector<std::vector<double>> columns, rows;
    for (int x = 0; x < width; ++x)
        columns.push_back(referenceWeights(filter, src.width(), width, x));
    for (int y = 0; y < height; ++y)
        rows.push_back(referenceWeights(filter, src.height(), height, y));
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int j = 0; j < src.height(); ++j) {
                // Most weights of a narrow kernel are zero; skipping them saves time and cannot
                // change the sum.
                if (rows[y][j] == 0.0)
                    continue;
                for (int i = 0; i < src.width(); ++i) {
                    const double w = rows[y][j] * columns[x][i];
                    if (w == 0.0)
                        continue;
                    const Rgb c = src.pixel(i, j);
                    sum[0] += w * c.r;
                    sum[1] += w * c.g;
                    sum[2] += w * c.b;
                }
            }
            const auto byte = [](double v) {
                // Clamping comes before the conversion, since converting a double outside the
                // range of the byte type is undefined. Kernels with negative lobes do give such
                // values.
                return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
            };
            out.setPixel(x, y, {byte(sum[0]), byte(sum[1]), byte(sum[2])});
        }
    return out;
}

TEST(ResampleFilterTest, NamesAndIndicesAreStable) {
    const char* expected[] = {"None",    "Triangle", "Hermite", "Bell",
                              "BSpline", "Lanczos3", "Mitchell"};
    // `expected` is indexed up to ResampleFilterCount, so a new filter needs its name added there,
    // and the check of index 7 below has to move past it.
    for (int i = 0; i < ResampleFilterCount; ++i) {
        const auto filter = resampleFilterFromIndex(i);
        ASSERT_TRUE(filter.has_value());
        EXPECT_EQ(static_cast<int>(*filter), i);
        EXPECT_EQ(resampleFilterName(*filter), expected[i]);
    }
    EXPECT_FALSE(resampleFilterFromIndex(-1).has_value());
    EXPECT_FALSE(resampleFilterFromIndex(7).has_value());
}

TEST(ResampleTest, GivesExactlyTheAskedSizeWithEveryFilter) {
    for (const SizePair& s : SizePairs) {
        const Picture src = makeTestPicture(s.srcWidth, s.srcHeight);
        for (ResampleFilter filter : AllFilters) {
            const Picture out = resample(src, s.width, s.height, filter);
            EXPECT_EQ(out.width(), s.width) << describe(s, filter);
            EXPECT_EQ(out.height(), s.height) << describe(s, filter);
            EXPECT_EQ(out.format(), PixelFormat::Rgb24) << describe(s, filter);
            // The exact byte count also shows that the rows have no padding, which compare and
            // readPpm build on.
            EXPECT_EQ(out.bytes().size(), static_cast<std::size_t>(s.width) * s.height * 3);
        }
    }
}

TEST(ResampleTest, FlatColourStaysExactlyFlat) {
    const Rgb colour{13, 200, 77};
    for (const SizePair& s : SizePairs) {
        Picture src(s.srcWidth, s.srcHeight);
        src.fill(colour);
        for (ResampleFilter filter : AllFilters) {
            const Picture out = resample(src, s.width, s.height, filter);
            Picture expected(s.width, s.height);
            expected.fill(colour);
            // No tolerance here: rounding in the weights, or a tap lost at an edge and not made up
            // for, must not shift the colour by even one level, down to pictures of a single
            // pixel.
            EXPECT_EQ(out, expected) << describe(s, filter);
        }
    }
}

// Tolerance: at most 2 levels from the exact two-dimensional filter, for 14-bit weights and the
// 6-bit fraction kept between the passes.
TEST(ResampleTest, MatchesDirectTwoDimensionalFilterWithinTwoLevels) {
    const SizePair cases[] = {{97, 61, 40, 25},  {40, 25, 97, 61}, {97, 61, 150, 20},
                              {97, 61, 13, 120}, {61, 97, 9, 9},   {5, 3, 29, 17}};
    for (const SizePair& s : cases) {
        const Picture src = makeTestPicture(s.srcWidth, s.srcHeight);
        for (ResampleFilter filter : AllFilters) {
            if (filter == ResampleFilter::None)
                continue;
            const Difference d = compare(resample(src, s.width, s.height, filter),
                                         referenceResample(src, s.width, s.height, filter));
            EXPECT_LE(d.max, 2) << describe(s, filter);
            // The mean catches what the maximum lets through: an error of one level spread over
            // the whole picture passes the first check and fails this one.
            EXPECT_LT(d.mean, 0.1) << describe(s, filter);
        }
    }
}

// ImageMagick clamps to 0..65535 between its two passes, so next to the fixture's hard
// black-and-white checker it strays from the exact filter by up to 29 levels (a two-pass filter
// with that clamp reproduces its output within one level). Tolerance: mean below 1 and max at
// most 30; a wrong kernel, support or pixel centre is far off on both counts.
TEST(ResampleTest, LanczosAgreesWithImageMagick) {
    const Picture src = readPpm("edges_96x64.ppm");
    for (const char* name : {"lanczos3_imagemagick_41x27.ppm", "lanczos3_imagemagick_120x80.ppm"}) {
        const Picture expected = readPpm(name);
        // The fixtures must be there before the next step, which takes the output size from the
        // expected picture and not from the file name.
        ASSERT_FALSE(src.isNull());
        ASSERT_FALSE(expected.isNull());
        const Picture out =
            resample(src, expected.width(), expected.height(), ResampleFilter::Lanczos3);
        const Difference d = compare(out, expected);
        EXPECT_LT(d.mean, 1.0) << name;
        EXPECT_LE(d.max, 30) << name;
    }
}

TEST(ResampleTest, NearestPicksTheSourcePixelUnderEachCentre) {
    // Each source pixel carries its own coordinates.
    Picture src(37, 23);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
    for (const SizePair& s : {SizePair{37, 23, 10, 6}, SizePair{37, 23, 100, 50},
                              SizePair{37, 23, 1, 1}, SizePair{37, 23, 37, 90}}) {
        const Picture out = resample(src, s.width, s.height, ResampleFilter::None);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                // The centre of the output pixel is scaled to the source and cut down to a whole
                // pixel. For 37 to 10, output column 3 gives 3.5 * 37 / 10 = 12.95 and so source
                // column 12.
                const int sx = static_cast<int>((x + 0.5) * src.width() / s.width);
                const int sy = static_cast<int>((y + 0.5) * src.height() / s.height);
                ASSERT_EQ(out.pixel(x, y), src.pixel(sx, sy))
                    << describe(s, ResampleFilter::None) << " at " << x << "," << y;
            }
    }
}

TEST(ResampleTest, BlackAndWhiteStaysBlackAndWhiteOnlyWithNone) {
    Picture mono(10, 4, PixelFormat::Mono1);
    for (int x = 0; x < 10; ++x)
        mono.setBit(x, 1, x % 2 == 0);
    // Doubling turns source row 1 into rows 2 and 3 and each source column into two. Hence the x /
    // 2 in the check of row 2, while row 0 comes from an empty row.
    const Picture nearest = resample(mono, 20, 8, ResampleFilter::None);
    ASSERT_EQ(nearest.format(), PixelFormat::Mono1);
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(nearest.bit(x, 2), (x / 2) % 2 == 0) << x;
        EXPECT_FALSE(nearest.bit(x, 0));
    }

    const Picture smooth = resample(mono, 20, 8, ResampleFilter::Lanczos3);
    EXPECT_EQ(smooth.format(), PixelFormat::Rgb24);
    EXPECT_EQ(smooth.width(), 20);
    EXPECT_EQ(smooth.height(), 8);
    // A filter that mixes pixels needs shades, so the result must be the same as for a picture
    // turned to true colour beforehand.
    EXPECT_EQ(smooth, resample(mono.toRgb24(), 20, 8, ResampleFilter::Lanczos3));
}

TEST(ResampleTest, SameSizeGivesTheSamePicture) {
    const Picture src = makeTestPicture(31, 17);
    // This holds for the filters that blur too, since a side that keeps its length is not
    // filtered.
    for (ResampleFilter filter : AllFilters)
        EXPECT_EQ(resample(src, 31, 17, filter), src) << resampleFilterName(filter);
}

TEST(ResampleTest, UnusableSizesLeaveTheSourceAsItIs) {
    const Picture src = makeTestPicture(12, 8);
    for (const auto& [width, height] :
         {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}, std::pair{-1, -1}}) {
        // A size of zero or below in either direction gives back the source unchanged, not a null
        // picture. A null source, checked last, stays null.
        EXPECT_EQ(resample(src, width, height, ResampleFilter::Lanczos3), src);
        EXPECT_EQ(resample(src, width, height, ResampleFilter::None), src);
    }
    EXPECT_TRUE(resample(Picture(), 10, 10, ResampleFilter::Bell).isNull());
}

// Sharp kernels overshoot most where a picture edge cuts their taps; the extremes must survive
// the first pass and come out clamped, not wrapped.
TEST(ResampleTest, OvershootAtPictureEdgesIsClampedNotWrapped) {
    // Each channel is a 2 x 2 checker of 0 and 255, and green runs opposite to red and blue, so
    // over- and undershoot meet at the same places.
    Picture src(2, 2);
    src.setPixel(0, 0, {255, 0, 255});
    src.setPixel(1, 0, {0, 255, 0});
    src.setPixel(0, 1, {0, 255, 0});
    src.setPixel(1, 1, {255, 0, 255});
    for (ResampleFilter filter : AllFilters) {
        if (filter == ResampleFilter::None)
            continue;
        const Difference d =
            compare(resample(src, 400, 400, filter), referenceResample(src, 400, 400, filter));
        // A value of 260 wrapped into a byte would be 4 where the reference has 255, so a limit of
        // one level shows it at once.
        EXPECT_LE(d.max, 1) << resampleFilterName(filter);
    }
}

TEST(ResampleTest, ResultDoesNotDependOnTheThreadCount) {
    // Large enough for the work to be split; sizes cover both pass orders.
    const Picture src = makeTestPicture(900, 700);
    for (const SizePair& s : {SizePair{900, 700, 300, 233}, SizePair{900, 700, 80, 1300},
                              SizePair{900, 700, 1300, 90}}) {
        // The result on one thread is the yardstick, and the others must equal it byte for byte:
        // where the rows are split must leave no trace at the seams.
        const Picture one = resample(src, s.width, s.height, ResampleFilter::Lanczos3, 1);
        for (int threads : {2, 3, 8})
            EXPECT_EQ(resample(src, s.width, s.height, ResampleFilter::Lanczos3, threads), one)
                << describe(s, ResampleFilter::Lanczos3) << " with " << threads << " threads";
    }
}

TEST(ResampleTest, ReusedDestinationAndAliasingGiveTheSameResult) {
    const Picture src = makeTestPicture(120, 80);
    const Picture expected = resample(src, 50, 33, ResampleFilter::Mitchell);

    // The destination starts out larger than the result and full of other pixels, so both its size
    // and all its old contents must be replaced.
    Picture reused = makeTestPicture(300, 300);
    resample(src, reused, 50, 33, ResampleFilter::Mitchell);
    EXPECT_EQ(reused, expected);

    Picture self = src;
    // Source and destination are the same object here, so its pixels may not be resized or
    // overwritten while they are still being read.
    resample(self, self, 50, 33, ResampleFilter::Mitchell);
    EXPECT_EQ(self, expected);
}

TEST(ResampleTest, SizesAskedAgainGiveWhatTheyGaveFirst) {
    // More sizes and filters than the thread keeps weight tables for, asked twice in turn.
    const Picture src = makeTestPicture(120, 80);
    std::vector<Picture> first;
    // The sizes run from 20 x 150 to 97 x 51, and each of the six kernel filters comes up twice.
    // The second loop must use the same formulas, or it would compare different requests.
    for (int i = 0; i < 12; ++i)
        first.push_back(resample(src, 20 + 7 * i, 150 - 9 * i, AllFilters[1 + i % 6]));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(resample(src, 20 + 7 * i, 150 - 9 * i, AllFilters[1 + i % 6]), first[i]) << i;
}

TEST(ResampleTest, KeepsTheResolution) {
    Picture src = makeTestPicture(20, 20);
    // The two values differ, so swapping them would be noticed.
    src.setDpi(300, 150);
    for (ResampleFilter filter : {ResampleFilter::None, ResampleFilter::BSpline}) {
        const Picture out = resample(src, 7, 9, filter);
        EXPECT_EQ(out.dpiX(), 300);
        EXPECT_EQ(out.dpiY(), 150);
    }
}

// The AVX2 loops must give the portable loops' bytes exactly, over lengths that leave every
// possible tail and tap counts up to wide shrinking kernels.
class RowCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running. It would call the AVX2 loops
        // directly, and a processor without those instructions cannot execute them.
        if (detail::bestRowCode() != detail::RowCode::Avx2)
            GTEST_SKIP() << "this processor has no AVX2";
    }

    // GoogleTest builds a new fixture object for each test, so each starts from the same seed,
    // whichever tests ran before it.
    std::mt19937 random{12345};

    // Both bounds are included and must fit in T. The numbers are drawn as int and then converted,
    // because std::uniform_int_distribution is not defined for byte-sized types.
    template <typename T> std::vector<T> samples(std::size_t n, int lo, int hi) {
        std::uniform_int_distribution<int> d(lo, hi);
        std::vector<T> v(n);
        for (T& x : v)
            x = static_cast<T>(d(random));
        return v;
    }

    // Weights with negative lobes that sum to one, like a real kernel's.
    std::vector<std::int16_t> weights(int taps) {
        std::vector<std::int16_t> w =
            samples<std::int16_t>(static_cast<std::size_t>(taps), -2000, 6000);
        int sum = 0;
        for (std::int16_t v : w)
            sum += v;
        w[0] = static_cast<std::int16_t>(w[0] + detail::WeightOne - sum);
        return w;
    }

    template <typename In, typename Out> void checkRows(int lo, int hi) {
        for (int taps : {2, 4, 6, 16, 54}) {
            // The counts sit at and right beside 16 and 32, so that loops working on blocks of
            // such a length meet full blocks, one sample too few and one too many.
            for (std::size_t count : {1u, 15u, 16u, 31u, 32u, 33u, 100u, 5760u}) {
                std::vector<std::vector<In>> data;
                std::vector<const In*> rows;
                for (int k = 0; k < taps; ++k)
                    data.push_back(samples<In>(count, lo, hi));
                // `rows` holds bare pointers into `data`, which therefore must stay alive and
                // unchanged through both calls of filterRows.
                for (const auto& row : data)
                    rows.push_back(row.data());
                const auto w = weights(taps);
                std::vector<Out> portable(count), avx2(count);
                detail::filterRows(detail::RowCode::Portable, rows.data(), w.data(), taps,
                                   portable.data(), count);
                detail::filterRows(detail::RowCode::Avx2, rows.data(), w.data(), taps, avx2.data(),
                                   count);
                ASSERT_EQ(portable, avx2) << "taps " << taps << ", count " << count;
            }
        }
    }

    template <typename In, typename Out> void checkPixels(int lo, int hi) {
        // Lanczos3 reaches three output pixels to either side, so going from 1920 to 209 takes
        // about 2 * 3 * 9.19 = 55 source pixels per output pixel. The sources of one and three
        // pixels are at the other end, with a kernel wider than the picture.
        for (const auto& [srcWidth, dstWidth, filter] :
             {std::tuple{1920, 800, ResampleFilter::Lanczos3},
              std::tuple{1920, 209, ResampleFilter::Lanczos3},
              std::tuple{3, 50, ResampleFilter::Mitchell}, std::tuple{1, 7, ResampleFilter::Bell},
              std::tuple{100, 1, ResampleFilter::Triangle}}) {
            detail::WeightTable table;
            detail::buildWeightTable(table, srcWidth, dstWidth, filter, 4);
            // The loops may read beyond the last pixel, so the buffer has room for at least `taps`
            // pixels, even if the source has fewer, plus the padding. The extra samples are random
            // as well: if they got into the result of one version, the two would differ.
            const std::size_t padded =
                3 * static_cast<std::size_t>(std::max(srcWidth, table.taps)) +
                detail::PixelRowPadding;
            std::vector<In> in = samples<In>(padded, lo, hi);
            std::vector<Out> portable(3 * static_cast<std::size_t>(dstWidth));
            std::vector<Out> avx2(portable.size());
            detail::filterPixels(detail::RowCode::Portable, in.data(), table, portable.data());
            detail::filterPixels(detail::RowCode::Avx2, in.data(), table, avx2.data());
            ASSERT_EQ(portable, avx2) << srcWidth << " -> " << dstWidth;
        }
    }
};

// Fixed-point samples between the passes overshoot 0..255 a little.
constexpr int FixedLow = -40 << detail::FixedFractionBits;
// With the 6 fraction bits named above, the bounds are -40 * 64 = -2560 and 300 * 64 = 19200, and
// both fit in the 16-bit samples.
constexpr int FixedHigh = 300 << detail::FixedFractionBits;

// The three pairs of types are a single pass from bytes to bytes, a first pass from bytes to fixed
// point, and a second pass from fixed point back to bytes.
TEST_F(RowCodeTest, RowsAgree) {
    checkRows<std::uint8_t, std::uint8_t>(0, 255);
    checkRows<std::uint8_t, std::int16_t>(0, 255);
    checkRows<std::int16_t, std::uint8_t>(FixedLow, FixedHigh);
}

TEST_F(RowCodeTest, PixelsAgree) {
    checkPixels<std::uint8_t, std::uint8_t>(0, 255);
    checkPixels<std::uint8_t, std::int16_t>(0, 255);
    checkPixels<std::int16_t, std::uint8_t>(FixedLow, FixedHigh);
}

} // namespace
} // namespace parvello
