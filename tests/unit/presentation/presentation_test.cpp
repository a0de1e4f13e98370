/*
 * Checks that a presentation keeps its slide records, thumbnails and stored full-size pictures
 * matched through appending, moving, removing, replacing and swapping. Slides are built from a
 * small seed that goes into the label, the picture size and the blue channel, so a picture or
 * thumbnail that ends up under the wrong index is noticed. The tests change a presentation and
 * then compare every index with the expected order of seeds.
 */
#include "presentation/presentation.h"

#include <gtest/gtest.h>

namespace parvello {
namespace {

// Blue holds the seed in every pixel, so one pixel is enough to identify a picture, while red and
// green follow the column and row and expose shifted or swapped pixels.
Picture patterned(int width, int height, std::uint8_t seed) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x + seed), static_cast<std::uint8_t>(y),
                              static_cast<std::uint8_t>(seed)});
    return picture;
}

trslide labelled(const std::string& label) {
    trslide record;
    record.label = label;
    return record;
}

// Each slide's label, thumbnail and full-size picture must name the same slide.
void expectInStep(Presentation& presentation, const std::vector<std::uint8_t>& seeds) {
    // A fatal failure here leaves only this helper; the calling test goes on with its next step.
    ASSERT_EQ(presentation.count(), static_cast<int>(seeds.size()));
    for (int i = 0; i < presentation.count(); ++i) {
        const std::uint8_t seed = seeds[static_cast<std::size_t>(i)];
        EXPECT_EQ(presentation.slide(i).label, "slide " + std::to_string(seed));
        EXPECT_EQ(presentation.thumbnail(i).pixel(0, 0).b, seed);
        auto full = presentation.picture(i);
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(**full, patterned(20 + seed, 10 + seed, seed)) << "slide " << i;
        EXPECT_EQ(presentation.slide(i).width, 20 + seed);
    }
}

Presentation threeSlides() {
    Presentation presentation;
    // The seeds give sizes of 21 x 11, 22 x 12 and 23 x 13, so no two slides share a size.
    for (std::uint8_t seed : {1, 2, 3}) {
        const Status added =
            presentation.append(labelled("slide " + std::to_string(seed)),
                                patterned(20 + seed, 10 + seed, seed), patterned(4, 3, seed));
        // The ASSERT macros need a function returning void, so a failed append is only recorded
        // here.
        EXPECT_TRUE(added.ok());
    }
    return presentation;
}

TEST(Presentation, AppendTakesTheSizeFromThePicture) {
    Presentation presentation;
    // The record claims 1 x 1 on purpose: append must replace that with the picture's 64 x 48.
    trslide record;
    record.width = 1;
    record.height = 1;
    ASSERT_TRUE(presentation.append(record, Picture(64, 48), Picture(8, 6)).ok());
    EXPECT_EQ(presentation.slide(0).width, 64);
    EXPECT_EQ(presentation.slide(0).height, 48);
    EXPECT_EQ(presentation.maxSize(), (SlideSize{64, 48}));
}

TEST(Presentation, MovesAndRemovesKeepTheListsInStep) {
    Presentation presentation = threeSlides();
    expectInStep(presentation, {1, 2, 3});
    // The second argument is the index the slide ends up at: moving 0 to 2 turns 1, 2, 3 into 2,
    // 3, 1.
    presentation.move(0, 2);
    expectInStep(presentation, {2, 3, 1});
    presentation.move(2, 0);
    expectInStep(presentation, {1, 2, 3});
    presentation.move(1, 2);
    expectInStep(presentation, {1, 3, 2});
    presentation.remove(1);
    expectInStep(presentation, {1, 2});
    presentation.remove(0);
    // Removing index 0 again takes the last slide, which has moved down into the freed place.
    presentation.remove(0);
    EXPECT_TRUE(presentation.isEmpty());
    EXPECT_EQ(presentation.maxSize(), (SlideSize{0, 0}));
}

TEST(Presentation, PicturesComeBackFromTheStoreNotOnlyFromTheCache) {
    Presentation presentation = threeSlides();
    // Reading in an order that defeats the one-picture cache reads each back from the file.
    for (int i : {0, 2, 1, 0, 2})
        ASSERT_EQ(**presentation.picture(i), patterned(20 + i + 1, 10 + i + 1, i + 1));
    Picture copy;
    ASSERT_TRUE(presentation.loadPicture(1, copy).ok());
    EXPECT_EQ(copy, patterned(22, 12, 2));
}

TEST(Presentation, ReplacingAPictureUpdatesSizeAndThumbnail) {
    Presentation presentation = threeSlides();
    // The new thumbnail uses seed 9 and the new picture seed 2, so neither can be mistaken for the
    // other.
    ASSERT_TRUE(presentation.replacePicture(1, patterned(50, 40, 2), patterned(4, 3, 9)).ok());
    EXPECT_EQ(presentation.slide(1).width, 50);
    EXPECT_EQ(presentation.slide(1).height, 40);
    EXPECT_EQ(presentation.thumbnail(1).pixel(0, 0).b, 9);
    EXPECT_EQ(**presentation.picture(0), patterned(21, 11, 1));
    EXPECT_EQ(**presentation.picture(1), patterned(50, 40, 2));
}

TEST(Presentation, MonoPicturesSurviveTheStore) {
    Presentation presentation;
    // A width of 13 is no multiple of 8, so each one-bit row ends within a byte; the loop also
    // sets bit 12, the last pixel of its row.
    Picture mono(13, 5, PixelFormat::Mono1);
    for (int x = 0; x < 13; x += 3)
        mono.setBit(x, 2, true);
    mono.setDpi(300, 150);
    ASSERT_TRUE(presentation.append({}, mono, Picture(1, 1)).ok());
    ASSERT_TRUE(presentation.append({}, Picture(2, 2), Picture(1, 1)).ok());
    Picture back;
    ASSERT_TRUE(presentation.loadPicture(0, back).ok());
    EXPECT_EQ(back, mono);
    EXPECT_EQ(back.dpiX(), 300);
    EXPECT_EQ(back.dpiY(), 150);
}

TEST(Presentation, SwapExchangesWholePresentations) {
    Presentation a = threeSlides();
    Presentation b;
    // The pictures must move along with the records: b has to read them back after the swap.
    a.swap(b);
    EXPECT_TRUE(a.isEmpty());
    expectInStep(b, {1, 2, 3});
}

} // namespace
} // namespace parvello
