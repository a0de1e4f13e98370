#pragma once

// The source patterns of the fixtures in tests/data/codecs (made by make_fixtures.py there),
// and helpers to compare decoded pictures with them.

#include "imaging/codec.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace parvello::test {

inline constexpr int PatternWidth = 17;
inline constexpr int PatternHeight = 13;

// Colours from a fixed table of 20, in an arrangement that no flip or rotation keeps.
Picture colourPattern(int colours = 20);
// Twelve grey levels in the same arrangement.
Picture greyPattern();
Picture monoPattern();
// The colour pattern with alpha 255, 128 and 0 in turn, shown over white.
Picture alphaPattern();
// The grey pattern with the same alpha, shown over white.
Picture greyAlphaPattern();
// The colour pattern with every third pixel fully transparent (white).
Picture binaryAlphaPattern();

// A picture with varied colours and sizes for round trips; not tied to any fixture.
Picture noisePicture(int width, int height, PixelFormat format, unsigned seed = 1);
// The same with colours drawn from a random table of `colours` entries.
Picture noisePicture(int width, int height, int colours, unsigned seed = 1);

// The largest difference of one channel between two pictures of the same size; both are
// compared as colours. -1 when the sizes differ.
int maxChannelDifference(const Picture& a, const Picture& b);

std::filesystem::path codecData(const std::filesystem::path& relative);
Bytes readData(const std::filesystem::path& path);

std::string describe(const Picture& picture);

} // namespace parvello::test

namespace parvello {
// Lets GoogleTest show a picture as its size rather than as raw bytes.
void PrintTo(const Picture& picture, std::ostream* out);
} // namespace parvello
