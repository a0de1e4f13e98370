#pragma once

// Scaling a picture to a new size with one of the editor's seven filters.

#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace parvello {

// Values are the filters' indices in the resample dialog and the zoom settings; never reorder.
enum class ResampleFilter : std::uint8_t {
    None = 0,     // nearest neighbour
    Triangle = 1, // support 1
    Hermite = 2,  // support 1
    Bell = 3,     // support 1.5
    BSpline = 4,  // support 2
    Lanczos3 = 5, // three-lobe windowed sinc, support 3
    Mitchell = 6, // B = C = 1/3, support 2
};

inline constexpr int ResampleFilterCount = 7;
inline constexpr std::array<std::string_view, ResampleFilterCount> ResampleFilterNames = {
    "None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell"};

std::string_view resampleFilterName(ResampleFilter filter);
// The filter for an index as stored in settings, or nothing when the index is out of range.
std::optional<ResampleFilter> resampleFilterFromIndex(int index);

// Threads a resample may use; the result never depends on it.
inline constexpr int DefaultResampleThreads = 2;

// Scales `src` to width x height. Shrinking widens the filter by the scale factor, so every
// source pixel counts. A side that keeps its length is not filtered. A black-and-white picture
// stays black-and-white with "None" and becomes 24-bit RGB with every other filter. The
// resolution (dpi) is kept. A width or height below 1, or an empty source, gives an unchanged
// copy of the source.
Picture resample(const Picture& src, int width, int height, ResampleFilter filter,
                 int threads = DefaultResampleThreads);

// The same into a picture the caller keeps, so that repeated calls reuse its buffer. `dst` may be
// `src` itself.
void resample(const Picture& src, Picture& dst, int width, int height, ResampleFilter filter,
              int threads = DefaultResampleThreads);

} // namespace parvello
