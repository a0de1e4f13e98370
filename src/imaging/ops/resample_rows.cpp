/*
 * Computes fixed-point weighted sums of samples, either down a set of rows (filterRows) or along
 * one row of RGB pixels (filterPixels). Each sum is rounded and clamped to the output type. Both
 * entry points take a RowCode, normally from bestRowCode, and go to an AVX2 version or a portable
 * loop. The two versions round and clamp alike, so the choice affects speed and not the picture.
 * When a picture is scaled both ways, the first pass writes 16-bit samples with extra fraction
 * bits and the second turns them into bytes.
 */
#include "imaging/ops/resample_rows.h"

#include <cassert>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// This only compiles the AVX2 code in; whether it runs is decided at run time.
#define PARVELLO_HAVE_AVX2_CODE 1
#endif

namespace parvello::detail {

namespace {

// A 16-bit sample has FixedFractionBits bits below the point, a byte has none.
template <typename T> constexpr int fractionBits() {
    return std::is_same_v<T, std::int16_t> ? FixedFractionBits : 0;
}

// How far a sum of In samples times weights shifts right to become an Out sample.
template <typename In, typename Out> constexpr int shiftFor() {
    // A sum carries the fraction bits of the weights and of the input, and the output keeps its
    // own. Byte to byte therefore shifts by WeightBits, byte to 16-bit by FixedFractionBits less,
    // and 16-bit to byte by FixedFractionBits more.
    return WeightBits + fractionBits<In>() - fractionBits<Out>();
}

// Adding half a unit before the shift rounds to the nearest value: with a shift of 4, a sum of 24
// gives (24 + 8) >> 4 = 2 and 23 gives 1. The clamp is needed because filters with negative
// weights can overshoot the sample range.
template <typename In, typename Out> Out toSample(std::int32_t sum) {
    constexpr int shift = shiftFor<In, Out>();
    const std::int32_t v = (sum + (1 << (shift - 1))) >> shift;
    if constexpr (std::is_same_v<Out, std::uint8_t>)
        return static_cast<Out>(v < 0 ? 0 : (v > 255 ? 255 : v));
    else
        return static_cast<Out>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// `count` is the end column, not a length from `begin`, so the AVX2 version can pass the column
// where it stopped.
template <typename In, typename Out>
void filterRowsPortable(const In* const* rows, const std::int16_t* weights, int taps, Out* out,
                        std::size_t begin, std::size_t count) {
    // Blocks of columns keep the sums in registers while the taps walk down the rows.
    constexpr std::size_t Block = 64;
    std::int32_t sums[Block];
    for (std::size_t i = begin; i < count; i += Block) {
        // The last block may be short: 100 columns are done as 64 and 36.
        const std::size_t n = count - i < Block ? count - i : Block;
        std::memset(sums, 0, sizeof sums);
        for (int k = 0; k < taps; ++k) {
            const In* row = rows[k] + i;
            const std::int32_t w = weights[k];
            for (std::size_t j = 0; j < n; ++j)
                sums[j] += row[j] * w;
        }
        for (std::size_t j = 0; j < n; ++j)
            out[i + j] = toSample<In, Out>(sums[j]);
    }
}

template <typename In, typename Out>
void filterPixelsPortable(const In* in, const WeightTable& table, Out* out) {
    // The table has one `first` entry per output pixel, so its size is the output width.
    const int count = static_cast<int>(table.first.size());
    for (int x = 0; x < count; ++x) {
        // The window has the same number of taps for every pixel and may run past the last source
        // pixel, so the caller must pad the row.
        const In* p = in + 3 * static_cast<std::size_t>(table.first[x]);
        const std::int16_t* w = table.weightsFor(x);
        std::int32_t r = 0, g = 0, b = 0;
        for (int k = 0; k < table.taps; ++k, p += 3) {
            r += p[0] * w[k];
            g += p[1] * w[k];
            b += p[2] * w[k];
        }
        out[3 * x] = toSample<In, Out>(r);
        out[3 * x + 1] = toSample<In, Out>(g);
        out[3 * x + 2] = toSample<In, Out>(b);
    }
}

#ifdef PARVELLO_HAVE_AVX2_CODE

// Lets single functions use AVX2 while the rest of the file still runs on any x86 processor. Code
// marked with it may run only after the processor check.
#define PARVELLO_AVX2 __attribute__((target("avx2")))

PARVELLO_AVX2 inline __m256i load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// Repeats two neighbouring weights in every 32-bit element, the first for the sample of row k and
// the second for that of row k + 1. The memcpy reads them without alignment or aliasing trouble.
PARVELLO_AVX2 inline __m256i broadcastPair(const std::int16_t* weights) {
    std::int32_t pair;
    std::memcpy(&pair, weights, sizeof pair);
    return _mm256_set1_epi32(pair);
}

// The same rounding as toSample, without its clamp: the saturating packs that follow do that part.
template <typename In, typename Out> PARVELLO_AVX2 inline __m256i shifted(__m256i sum) {
    constexpr int shift = shiftFor<In, Out>();
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (shift - 1))), shift);
}

// Two taps at a time: interleaving the samples of two rows and multiplying with a pair of
// weights gives each column's two products already summed (vpmaddwd). The unpacks shuffle
// columns within each 128-bit lane; the packs at the end undo it.
template <typename In, typename Out>
PARVELLO_AVX2 void filterRowsAvx2(const In* const* rows, const std::int16_t* weights, int taps,
                                  Out* out, std::size_t count) {
    std::size_t i = 0;
    if constexpr (std::is_same_v<In, std::uint8_t>) {
        const __m256i zero = _mm256_setzero_si256();
        for (; i + 32 <= count; i += 32) {
            __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
            // Each step reads rows[k + 1] as well, so `taps` must be even.
            for (int k = 0; k < taps; k += 2) {
                const __m256i w = broadcastPair(weights + k);
                const __m256i a = load256(rows[k] + i);
                const __m256i b = load256(rows[k + 1] + i);
                const __m256i lo = _mm256_unpacklo_epi8(a, b);
                const __m256i hi = _mm256_unpackhi_epi8(a, b);
                // Interleaving with zero widens the bytes to 16 bits, which the signed multiply
                // needs to see 128-255 as positive.
                s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
                s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
                s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
                s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
            }
            // Lane 0 of p01 holds columns 0-7, of p23 columns 8-15; lane 1 columns 16-31.
            const __m256i p01 = _mm256_packs_epi32(shifted<In, Out>(s0), shifted<In, Out>(s1));
            const __m256i p23 = _mm256_packs_epi32(shifted<In, Out>(s2), shifted<In, Out>(s3));
            if constexpr (std::is_same_v<Out, std::uint8_t>) {
                // The byte pack also works within lanes, so columns 0-15 fill lane 0 and 16-31
                // lane 1, already in order.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                                    _mm256_packus_epi16(p01, p23));
            } else {
                // Here the halves must be regrouped: the low lanes of p01 and p23 are columns
                // 0-15, the high lanes 16-31.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                                    _mm256_permute2x128_si256(p01, p23, 0x20));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16),
                                    _mm256_permute2x128_si256(p01, p23, 0x31));
            }
        }
    } else {
        // 16-bit samples are read only by a second pass, which ends in bytes.
        static_assert(std::is_same_v<Out, std::uint8_t>);
        for (; i + 16 <= count; i += 16) {
            __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
            for (int k = 0; k < taps; k += 2) {
                const __m256i w = broadcastPair(weights + k);
                const __m256i a = load256(rows[k] + i);
                const __m256i b = load256(rows[k + 1] + i);
                s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
                s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
            }
            // Columns 0-7 in lane 0 and 8-15 in lane 1, twice over after the byte pack.
            const __m256i words = _mm256_packs_epi32(shifted<In, Out>(s0), shifted<In, Out>(s1));
            // 0x08 picks 64-bit quarters 0 and 2, which drops the duplicates and leaves columns
            // 0-15 in the low half.
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
        }
    }
    // The columns left over, fewer than one vector step, take the portable loop. Of 100 byte
    // columns, 96 are done above and 4 here.
    filterRowsPortable(rows, weights, taps, out, i, count);
}

// Four taps at a time: pixels 0 and 1 go to the low lane and 2 and 3 to the high lane as
// channel pairs (R0 R1 G0 G1 B0 B1 0 0), ready to be multiplied with their weight pairs.
template <typename In, typename Out>
PARVELLO_AVX2 void filterPixelsAvx2(const In* in, const WeightTable& table, Out* out) {
    // An index of -1 writes a zero byte, which widens byte samples to 16 bits and blanks the
    // unused fourth pair. The shuffle picks within each lane, so each lane must hold the pixels
    // its indices name.
    __m256i pairs;
    if constexpr (std::is_same_v<In, std::uint8_t>)
        // One 16-byte load holds all four pixels.
        pairs = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, //
                                 6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
    else
        // Two 16-byte loads, six samples apart, hold pixels 0-1 and 2-3.
        pairs = _mm256_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1, //
                                 0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1);
    const int count = static_cast<int>(table.first.size());
    const int groups = table.taps / 4;
    for (int x = 0; x < count; ++x) {
        const In* p = in + 3 * static_cast<std::size_t>(table.first[x]);
        const std::int16_t* w = table.groupPairsFor(x);
        __m256i sum = _mm256_setzero_si256();
        // A group is 4 pixels, or 12 samples, but the loads reach further: 4 samples beyond it for
        // bytes and 2 for 16-bit input. The row's padding must cover that after the last group.
        for (int g = 0; g < groups; ++g, p += 12, w += 16) {
            __m256i px;
            if constexpr (std::is_same_v<In, std::uint8_t>)
                px = _mm256_broadcastsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            else
                px = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 6),
                                         reinterpret_cast<const __m128i*>(p));
            sum = _mm256_add_epi32(sum,
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(px, pairs), load256(w)));
        }
        constexpr int shift = shiftFor<In, Out>();
        // The lanes hold the sums of different taps of the same pixel; adding them gives R, G, B
        // and an unused zero.
        __m128i rgb = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        rgb = _mm_srai_epi32(_mm_add_epi32(rgb, _mm_set1_epi32(1 << (shift - 1))), shift);
        rgb = _mm_packs_epi32(rgb, rgb);
        if constexpr (std::is_same_v<Out, std::uint8_t>) {
            const auto bytes =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(rgb, rgb)));
            // Only 3 of the 4 bytes are stored, so the last pixel does not write past the end of
            // the row.
            std::memcpy(out + 3 * static_cast<std::size_t>(x), &bytes, 3);
        } else {
            const auto words = static_cast<std::uint64_t>(_mm_cvtsi128_si64(rgb));
            std::memcpy(out + 3 * static_cast<std::size_t>(x), &words, 6);
        }
    }
}

#endif

} // namespace

RowCode bestRowCode() {
#ifdef PARVELLO_HAVE_AVX2_CODE
    // The processor is asked once; later calls, from whichever thread, reuse the answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return RowCode::Avx2;
#endif
    return RowCode::Portable;
}

template <typename In, typename Out>
void filterRows([[maybe_unused]] RowCode code, const In* const* rows, const std::int16_t* weights,
                int taps, Out* out, std::size_t count) {
    // Holds for both versions, so a table that only the portable loop could handle is noticed on
    // every machine with asserts on.
    assert(taps % 2 == 0);
#ifdef PARVELLO_HAVE_AVX2_CODE
    if (code == RowCode::Avx2) {
        filterRowsAvx2(rows, weights, taps, out, count);
        return;
    }
#endif
    filterRowsPortable(rows, weights, taps, out, 0, count);
}

template <typename In, typename Out>
void filterPixels([[maybe_unused]] RowCode code, const In* in, const WeightTable& table, Out* out) {
    // The AVX2 version works in taps / 4 whole groups and would drop the taps of an incomplete
    // one.
    assert(table.taps % 4 == 0);
#ifdef PARVELLO_HAVE_AVX2_CODE
    if (code == RowCode::Avx2) {
        filterPixelsAvx2(in, table, out);
        return;
    }
#endif
    filterPixelsPortable(in, table, out);
}

// The template bodies are visible only here, so each sample pair used by other files has to be
// instantiated by name.
#define PARVELLO_ROW_FILTERS(In, Out)                                                              \
    template void filterRows<In, Out>(RowCode, const In* const*, const std::int16_t*, int, Out*,   \
                                      std::size_t);                                                \
    template void filterPixels<In, Out>(RowCode, const In*, const WeightTable&, Out*);

// Bytes to bytes serves a single pass, the other two the first and second of a pair. A 16-bit to
// 16-bit line would fail the static_assert in filterRowsAvx2.
PARVELLO_ROW_FILTERS(std::uint8_t, std::uint8_t)
PARVELLO_ROW_FILTERS(std::uint8_t, std::int16_t)
PARVELLO_ROW_FILTERS(std::int16_t, std::uint8_t)

#undef PARVELLO_ROW_FILTERS

} // namespace parvello::detail
