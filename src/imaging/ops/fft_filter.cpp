#include "imaging/ops/fft_filter.h"

#include "imaging/ops/effect_support.h"
#include "imaging/ops/parallel_rows.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fftw3.h>
#include <mutex>

namespace parvello {

namespace {

// FFTW's planner is not safe to call from two threads at once; executing plans is.
std::mutex plannerMutex;

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
template <typename T> using FftwBuffer = std::unique_ptr<T[], FftwFree>;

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

    void destroyPlans() {
        const std::lock_guard lock(plannerMutex);
        if (forward)
            fftwf_destroy_plan(forward);
        if (inverse)
            fftwf_destroy_plan(inverse);
        forward = inverse = nullptr;
    }

    Status prepare(int w, int h) {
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
        forward = fftwf_plan_dft_r2c_2d(h, w, real[0].get(), spectra[0].get(), FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_2d(h, w, masked[0].get(), real[0].get(), FFTW_ESTIMATE);
        if (!forward || !inverse)
            return Error{"The frequency transform could not be planned."};
        return Status::success();
    }

    // The stored cell of frequency (kx, ky), which may lie in the half FFTW leaves out.
    std::complex<float> cell(int channel, int kx, int ky) const {
        const bool mirrored = kx < 0 || kx >= halfWidth;
        int column = ((kx % width) + width) % width;
        int row = ((ky % height) + height) % height;
        if (mirrored) {
            column = (width - column) % width;
            row = (height - row) % height;
        }
        const fftwf_complex& v =
            spectra[channel][static_cast<std::size_t>(row) * halfWidth + column];
        return {v[0], mirrored ? -v[1] : v[1]};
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

    // Log magnitudes, centred, scaled so the strongest (the mean colour) is white.
    std::vector<float> magnitude(static_cast<std::size_t>(s.width) * s.height);
    float strongest = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const int kx = x - s.width / 2;
            const int ky = y - s.height / 2;
            float sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(s.cell(c, kx, ky));
            const float m = std::log1p(sum / 3);
            magnitude[static_cast<std::size_t>(y) * s.width + x] = m;
            strongest = std::max(strongest, m);
        }
    s.spectrum.reset(s.width, s.height);
    for (int y = 0; y < s.height; ++y) {
        std::uint8_t* d = s.spectrum.row(y);
        for (int x = 0; x < s.width; ++x) {
            const float m = magnitude[static_cast<std::size_t>(y) * s.width + x];
            d[x * 3] = d[x * 3 + 1] = d[x * 3 + 2] =
                clampToByte(strongest > 0 ? m / strongest * 255 : 0);
        }
    }
    return Status::success();
}

const Picture& FftFilter::spectrum() const {
    return m_state->spectrum;
}

void FftFilter::apply(const FftParams& params, Picture& dst) const {
    const State& s = *m_state;
    if (params.regions.empty() || s.source.isNull()) {
        dst = s.source;
        return;
    }
    // Which stored cells are in a region, looking at each cell and at its mirror.
    const auto inRegion = [&](int kx, int ky) {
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
        const int ky = row <= s.height / 2 ? row : row - s.height;
        for (int column = 0; column < s.halfWidth; ++column)
            pass[static_cast<std::size_t>(row) * s.halfWidth + column] =
                inRegion(column, ky) == (params.mode == FftRegionMode::Keep);
    }
    prepareEffectOutput(s.source, dst);
    const float scale = 1.0f / (static_cast<float>(s.width) * s.height);
    forEachRowBand(
        3, DefaultOpThreads,
        [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                fftwf_complex* masked = s.masked[c].get();
                const fftwf_complex* spectrum = s.spectra[c].get();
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
