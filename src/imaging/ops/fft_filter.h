#pragma once

// The "FFT" effect: a picture's frequency spectrum, and the picture again with chosen regions of
// the spectrum kept or removed. The forward transform is made once per source picture, so a
// live preview only redoes the inverse when the regions change. A filter serves one call at a
// time (its buffers are reused); a preview thread keeps its own.

#include "imaging/ops/pixel_area.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace parvello {

enum class FftRegionMode : std::uint8_t {
    Remove, // the regions' frequencies are dropped
    Keep,   // only the regions' frequencies stay
};

struct FftParams {
    // Rectangles on the spectrum picture (same size as the source, the lowest frequencies in the
    // middle). Each also covers its mirror through the middle, so the result stays real.
    std::vector<PixelArea> regions;
    FftRegionMode mode = FftRegionMode::Remove;
};

class FftFilter {
public:
    FftFilter();
    ~FftFilter();
    FftFilter(const FftFilter&) = delete;
    FftFilter& operator=(const FftFilter&) = delete;

    // Transforms each channel of the true-colour `src`. Fails when the transform's memory cannot
    // be had.
    Status analyse(const Picture& src);

    // The grey spectrum of the last analysed picture: the logarithm of each frequency's
    // magnitude (the channels' mean), brightest 255, the lowest frequencies in the middle.
    const Picture& spectrum() const;

    // The analysed picture with the regions applied, into `dst` (reused between calls). With no
    // region the picture comes back as it was.
    void apply(const FftParams& params, Picture& dst) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace parvello
