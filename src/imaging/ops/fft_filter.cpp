/*
 * Transforms the three colour channels to frequencies once, draws their strengths as a picture,
 * and rebuilds the image from a chosen part of them as often as wanted. analyse has to succeed
 * before apply has anything to filter, because it fills the state both share: the spectra and a
 * copy of the source. apply masks a copy of the spectra, so a change of regions needs no new
 * forward transform. Plans and buffers are kept while the picture size stays the same.
 */
#include "imaging/ops/fft_filter.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <mutex>

namespace parvello {

namespace {

// FFTW's planner is not safe to call from two threads at once; executing plans is.
std::mutex plannerMutex;

// Memory from fftwf_malloc has to go back through fftwf_free, not delete[].
struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
template <typename T> using FftwBuffer = std::unique_ptr<T[], FftwFree>;

// The result holds null when memory runs out, so callers must test it. fftwf_malloc also gives all
// buffers the alignment that lets one plan run on any of them.
template <typename T> FftwBuffer<T> allocate(std::size_t count) {
    return FftwBuffer<T>(static_cast<T*>(fftwf_malloc(sizeof(T) * count)));
}

} // namespace

struct FftFilter::State {
    int width = 0;
    int height = 0;
    int halfWidth = 0; // complex columns: width / 2 + 1
    FftwBuffer<float> real[3];
    FftwBuffer<fftwf_complex> spectra[3];
    FftwBuffer<fftwf_complex> masked[3];
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    Picture spectrum;
    Picture source;

    ~State() { destroyPlans(); }

    // Takes plannerMutex itself, so it must not be called with the lock held: std::mutex is not
    // recursive. The pointers are reset so that a second call does nothing.
    void destroyPlans() {
        const std::lock_guard lock(plannerMutex);
        if (forward)
            fftwf_destroy_plan(forward);
        if (inverse)
            fftwf_destroy_plan(inverse);
        forward = inverse = nullptr;
    }

    Status prepare(int w, int h) {
        // The plans are tested as well as the size: after a failed allocation they are null, so a
        // retry at the same size starts over instead of reporting success.
        if (w == width && h == height && forward && inverse)
            return Status::success();
        destroyPlans();
        width = w;
        height = h;
        halfWidth = w / 2 + 1;
        const auto cells = static_cast<std::size_t>(h) * halfWidth;
        for (int c = 0; c < 3; ++c) {
            real[c] = allocate<float>(static_cast<std::size_t>(w) * h);
            spectra[c] = allocate<fftwf_complex>(cells);
            masked[c] = allocate<fftwf_complex>(cells);
            if (!real[c] || !spectra[c] || !masked[c])
                return Error{"Not enough memory for the frequency transform."};
        }
        const std::lock_guard lock(plannerMutex);
        // Planned on the first channel's buffers but run on all three, which FFTW allows for
        // arrays of equal size and alignment. FFTW takes the slowest-varying dimension first,
        // hence height before width.
        forward = fftwf_plan_dft_r2c_2d(h, w, real[0].get(), spectra[0].get(), FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_2d(h, w, masked[0].get(), real[0].get(), FFTW_ESTIMATE);
        if (!forward || !inverse)
            return Error{"The frequency transform could not be planned."};
        return Status::success();
    }
};

FftFilter::FftFilter() : m_state(std::make_unique<State>()) {}
FftFilter::~FftFilter() = default;

Status FftFilter::analyse(const Picture& src) {
    const Picture rgb = src.isMono() ? src.toRgb24() : Picture();
    const Picture& colour = src.isMono() ? rgb : src;
    State& s = *m_state;
    if (colour.isNull())
        return Error{"There is no picture to transform."};
    if (Status ok = s.prepare(colour.width(), colour.height()); !ok)
        return ok;
    s.source = colour;
    // The "rows" handed out here are the three channels. Each has its own buffers, so they can
    // share the one plan at the same time.
    forEachRowBand(
        3, DefaultOpThreads,
        [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                float* real = s.real[c].get();
                for (int y = 0; y < s.height; ++y) {
                    const std::uint8_t* p = colour.row(y) + c;
                    for (int x = 0; x < s.width; ++x)
                        real[static_cast<std::size_t>(y) * s.width + x] = p[x * 3];
                }
                fftwf_execute_dft_r2c(s.forward, real, s.spectra[c].get());
            }
        },
        1);

    // Log magnitudes of the stored cells, then placed centred, scaled so that the strongest (the
    // mean colour) is white.
    const auto cells = static_cast<std::size_t>(s.height) * s.halfWidth;
    std::vector<float> magnitude(cells);
    float strongest = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        float sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::sqrt(s.spectra[c][i][0] * s.spectra[c][i][0] +
                             s.spectra[c][i][1] * s.spectra[c][i][1]);
        magnitude[i] = std::log1p(sum / 3);
        strongest = std::max(strongest, magnitude[i]);
    }
    // An entirely black picture has no strength anywhere; scale 0 leaves the spectrum black
    // instead of dividing by zero.
    const float scale = strongest > 0 ? 255 / strongest : 0;
    s.spectrum.reset(s.width, s.height);
    for (int y = 0; y < s.height; ++y) {
        const int ky = y - s.height / 2;
        // Moves frequency 0 to the middle: with height 8, y = 4 reads stored row 0 and y = 1 (ky =
        // -3) reads row 5. The second remainder maps the mirror of row 0 to row 0 itself rather
        // than to s.height.
        const int row = (ky + s.height) % s.height;
        const int mirrorRow = (s.height - row) % s.height;
        std::uint8_t* d = s.spectrum.row(y);
        for (int x = 0; x < s.width; ++x) {
            const int kx = x - s.width / 2;
            // Frequencies FFTW leaves out are the mirrors of stored ones.
            const std::size_t i = kx >= 0
                                      ? static_cast<std::size_t>(row) * s.halfWidth + kx
                                      : static_cast<std::size_t>(mirrorRow) * s.halfWidth + (-kx);
            d[x * 3] = d[x * 3 + 1] = d[x * 3 + 2] = clampToByte(magnitude[i] * scale);
        }
    }
    return Status::success();
}

const Picture& FftFilter::spectrum() const {
    return m_state->spectrum;
}

// Although const, this writes the masked and real buffers held in the state, so calls on one
// object must not overlap.
void FftFilter::apply(const FftParams& params, Picture& dst) const {
    const State& s = *m_state;
    // No regions means no filtering in either mode; in Keep mode the mask would otherwise remove
    // everything.
    if (params.regions.empty() || s.source.isNull()) {
        dst = s.source;
        return;
    }
    // Which stored cells are in a region, looking at each cell and at its mirror.
    const auto inRegion = [&](int kx, int ky) {
        // A cell and its mirror must share one fate for the result to be a real picture, so a
        // region on either side counts for both. With width 8, column 4 gives positions 8 and 0,
        // and only the second lies in the spectrum.
        const int points[2][2] = {{kx + s.width / 2, ky + s.height / 2},
                                  {-kx + s.width / 2, -ky + s.height / 2}};
        for (const PixelArea& r : params.regions)
            for (const auto& p : points)
                if (p[0] >= r.x && p[0] < r.x + r.width && p[1] >= r.y && p[1] < r.y + r.height)
                    return true;
        return false;
    };
    const auto cells = static_cast<std::size_t>(s.height) * s.halfWidth;
    std::vector<std::uint8_t> pass(cells);
    for (int row = 0; row < s.height; ++row) {
        // Rows past the middle hold negative frequencies: with height 8, row 6 is ky = -2.
        const int ky = row <= s.height / 2 ? row : row - s.height;
        // Comparing with the mode serves both cases: Keep passes the cells inside a region, and
        // otherwise those outside pass.
        for (int column = 0; column < s.halfWidth; ++column)
            pass[static_cast<std::size_t>(row) * s.halfWidth + column] =
                inRegion(column, ky) == (params.mode == FftRegionMode::Keep);
    }
    prepareEffectOutput(s.source, dst);
    // FFTW does not normalise, so a round trip multiplies values by the pixel count: 5000 for a
    // 100 x 50 picture.
    const float scale = 1.0f / (static_cast<float>(s.width) * s.height);
    forEachRowBand(
        3, DefaultOpThreads,
        [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                fftwf_complex* masked = s.masked[c].get();
                const fftwf_complex* spectrum = s.spectra[c].get();
                // The inverse transform overwrites its input, so it gets this masked copy and the
                // spectra survive for the next call.
                for (std::size_t i = 0; i < cells; ++i) {
                    masked[i][0] = pass[i] ? spectrum[i][0] : 0;
                    masked[i][1] = pass[i] ? spectrum[i][1] : 0;
                }
                float* real = s.real[c].get();
                fftwf_execute_dft_c2r(s.inverse, masked, real);
                for (int y = 0; y < s.height; ++y) {
                    std::uint8_t* d = dst.row(y) + c;
                    for (int x = 0; x < s.width; ++x)
                        d[x * 3] =
                            clampToByte(real[static_cast<std::size_t>(y) * s.width + x] * scale);
                }
            }
        },
        1);
}

} // namespace parvello
