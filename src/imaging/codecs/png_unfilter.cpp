// The pixel-by-pixel filters (Sub, Average, Paeth) depend on the pixel just made, so they cannot
// run across pixels; for three- and four-byte pixels, the common ones, each pixel's bytes are
// made at once in SSE2 registers (part of every x86-64 processor), and two Paeth rows, whose
// chain from pixel to pixel is the longest, are made side by side. Up runs across the row.

#include "imaging/codecs/png_unfilter.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvello::codecs {

namespace {

enum Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

std::uint8_t paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

void unfilterPortable(std::uint8_t filter, const std::uint8_t* row, std::uint8_t* out,
                      const std::uint8_t* above, std::size_t bytes, std::size_t bpp,
                      std::size_t start) {
    switch (filter) {
    case Sub:
        for (std::size_t i = start; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] + (i >= bpp ? out[i - bpp] : 0));
        break;
    case Average:
        for (std::size_t i = start; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(
                row[i] + (((i >= bpp ? out[i - bpp] : 0) + (above ? above[i] : 0)) >> 1));
        break;
    case Paeth:
        for (std::size_t i = start; i < bytes; ++i) {
            const int a = i >= bpp ? out[i - bpp] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= bpp ? above[i - bpp] : 0;
            out[i] = static_cast<std::uint8_t>(row[i] + paethPredictor(a, b, c));
        }
        break;
    default:
        break;
    }
}

#if defined(__SSE2__)

// A pixel of 3 or 4 bytes in the low lanes; reads and writes never go past the pixel. Three
// bytes are put together in a register: copied through memory they would stall on the store of
// the pixel just made.
template <int Bpp> __m128i loadPixel(const std::uint8_t* p) {
    std::uint32_t v = 0;
    if constexpr (Bpp == 4)
        std::memcpy(&v, p, 4);
    else
        v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <int Bpp> void storePixel(std::uint8_t* p, __m128i pixel) {
    const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
    std::memcpy(p, &v, Bpp);
}

void unfilterUpSse2(const std::uint8_t* row, std::uint8_t* out, const std::uint8_t* above,
                    std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sum =
            _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
    }
    for (; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

// Paeth from one pixel to the next. The pixels stay in 16-bit lanes whose high bytes are zero,
// so adding bytes (which wraps as the filter asks) needs no packing and unpacking on the way to
// the next pixel.
struct PaethStep {
    __m128i a = _mm_setzero_si128(); // the pixel made last, to the left of the next
    __m128i c = _mm_setzero_si128(); // the pixel above that one

    // The next pixel from its filtered bytes and the pixel above it.
    __m128i next(__m128i filtered, __m128i b) {
        const __m128i zero = _mm_setzero_si128();
        const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        const auto pick = [](__m128i mask, __m128i yes, __m128i no) {
            return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
        };
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(bc);
        const __m128i pb = abs16(ac);
        const __m128i pc = abs16(_mm_add_epi16(bc, ac));
        // Ties go to a, then to b.
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest =
            pick(_mm_cmpeq_epi16(smallest, pa), a, pick(_mm_cmpeq_epi16(smallest, pb), b, c));
        a = _mm_add_epi8(filtered, nearest);
        c = b;
        return a;
    }
};

// Two Paeth rows at once: the low half of the registers makes pixel p of the upper row while
// the high half makes pixel p - 1 of the lower row, whose pixel above is the upper row's pixel
// just made, and whose pixel above-left the one made before it. One chain of instructions
// makes two pixels.
template <int Bpp>
void unfilterPaethPairSse2(const std::uint8_t* upper, std::uint8_t* upperOut,
                           const std::uint8_t* lower, std::uint8_t* lowerOut,
                           const std::uint8_t* above, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    const std::size_t pixels = bytes / Bpp;
    const auto widen = [&](__m128i pixel) { return _mm_unpacklo_epi8(pixel, zero); };
    PaethStep paeth;
    // The lower row's half starts one pixel late; until then it makes zeros from zeros, which
    // are its left and above-left pixels at its first pixel.
    const auto step = [&](__m128i upperFiltered, __m128i lowerFiltered, __m128i upperAbove) {
        const __m128i b = _mm_unpacklo_epi64(widen(upperAbove), paeth.a);
        return _mm_packus_epi16(
            paeth.next(_mm_unpacklo_epi64(widen(upperFiltered), widen(lowerFiltered)), b), zero);
    };
    storePixel<Bpp>(upperOut, step(loadPixel<Bpp>(upper), zero, loadPixel<Bpp>(above)));
    for (std::size_t p = 1; p < pixels; ++p) {
        const std::size_t at = p * Bpp;
        const __m128i made = step(loadPixel<Bpp>(upper + at), loadPixel<Bpp>(lower + at - Bpp),
                                  loadPixel<Bpp>(above + at));
        storePixel<Bpp>(upperOut + at, made);
        storePixel<Bpp>(lowerOut + at - Bpp, _mm_srli_si128(made, 4));
    }
    // The upper row's half has nothing left to make.
    const __m128i last = step(zero, loadPixel<Bpp>(lower + bytes - Bpp), zero);
    storePixel<Bpp>(lowerOut + bytes - Bpp, _mm_srli_si128(last, 4));
}

// Hands each pixel of the row to `next` (its filtered bytes and the bytes above it in the low
// lanes), which gives back the pixel unfiltered in the low lanes. The row is read and written
// sixteen bytes at a time: five three-byte or four four-byte pixels are taken apart with shifts
// and put together again, which costs less than a load and a store for each pixel.
template <int Bpp, class Next>
void eachPixel(const std::uint8_t* row, std::uint8_t* out, const std::uint8_t* above,
               std::size_t bytes, Next&& next) {
    constexpr int PixelsPerBlock = 16 / Bpp;
    constexpr std::size_t Block = PixelsPerBlock * Bpp;
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i pixelBytes = _mm_srli_si128(ones, 16 - Bpp);
    // A block of 15 bytes also stores the 16th as it was read: when `out` is `row` it is the
    // next block's input, and otherwise the next block writes it.
    const __m128i lastByte = _mm_slli_si128(ones, 15);
    std::size_t i = 0;
    // Each block is read before the one ahead of it is stored: in place, the store overlaps
    // the next read, which would otherwise wait for the store to finish.
    __m128i filtered =
        bytes >= 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row)) : _mm_setzero_si128();
    for (; i + 16 <= bytes; i += Block) {
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
        const __m128i following =
            i + Block + 16 <= bytes
                ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + Block))
                : _mm_setzero_si128();
        __m128i made = Block < 16 ? _mm_and_si128(filtered, lastByte) : _mm_setzero_si128();
        [&]<int... K>(std::integer_sequence<int, K...>) {
            ((made = _mm_or_si128(
                  made, _mm_slli_si128(_mm_and_si128(next(_mm_srli_si128(filtered, K * Bpp),
                                                          _mm_srli_si128(up, K * Bpp)),
                                                     pixelBytes),
                                       K * Bpp))),
             ...);
        }
        (std::make_integer_sequence<int, PixelsPerBlock>{});
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), made);
        filtered = following;
    }
    for (; i + Bpp <= bytes; i += Bpp)
        storePixel<Bpp>(out + i, next(loadPixel<Bpp>(row + i), loadPixel<Bpp>(above + i)));
}

// The first pixel has nothing to its left. Sub, which reads nothing above, may have no row
// above; it is then given its own row to read there.
template <int Bpp>
void unfilterPixelsSse2(std::uint8_t filter, const std::uint8_t* row, std::uint8_t* out,
                        const std::uint8_t* above, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    switch (filter) {
    case Sub: {
        __m128i left = zero;
        eachPixel<Bpp>(row, out, above ? above : row, bytes, [&](__m128i filtered, __m128i) {
            left = _mm_add_epi8(left, filtered);
            return left;
        });
        break;
    }
    case Average: {
        // The filter's mean rounds down and avg_epu8 rounds up, but the mean of complements
        // is the complement of the mean rounded down; carrying the complement of the pixel
        // on leaves two instructions between one pixel and the next.
        const __m128i ones = _mm_set1_epi8(-1);
        __m128i notLeft = ones;
        eachPixel<Bpp>(row, out, above, bytes, [&](__m128i filtered, __m128i up) {
            notLeft = _mm_sub_epi8(_mm_avg_epu8(notLeft, _mm_xor_si128(up, ones)), filtered);
            return _mm_xor_si128(notLeft, ones);
        });
        break;
    }
    case Paeth: {
        PaethStep paeth;
        eachPixel<Bpp>(row, out, above, bytes, [&](__m128i filtered, __m128i up) {
            return _mm_packus_epi16(
                paeth.next(_mm_unpacklo_epi8(filtered, zero), _mm_unpacklo_epi8(up, zero)), zero);
        });
        break;
    }
    default:
        break;
    }
}

#endif

} // namespace

void unfilterPngRow(std::uint8_t filter, const std::uint8_t* row, std::uint8_t* out,
                    const std::uint8_t* above, std::size_t bytes, int bpp) {
    switch (filter) {
    case None:
        if (out != row)
            std::memcpy(out, row, bytes);
        return;
    case Up:
        if (!above) {
            if (out != row)
                std::memcpy(out, row, bytes);
            return;
        }
#if defined(__SSE2__)
        unfilterUpSse2(row, out, above, bytes);
#else
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] + above[i]);
#endif
        return;
    case Sub:
    case Average:
    case Paeth:
        break;
    default:
        return;
    }
    const auto step = static_cast<std::size_t>(bpp);
#if defined(__SSE2__)
    if (above || filter == Sub) {
        if (bpp == 3) {
            unfilterPixelsSse2<3>(filter, row, out, above, bytes);
            return;
        }
        if (bpp == 4) {
            unfilterPixelsSse2<4>(filter, row, out, above, bytes);
            return;
        }
    }
#endif
    unfilterPortable(filter, row, out, above, bytes, step, 0);
}

bool unfilterPngRowPair(std::uint8_t upperFilter, const std::uint8_t* upper, std::uint8_t* upperOut,
                        std::uint8_t lowerFilter, const std::uint8_t* lower, std::uint8_t* lowerOut,
                        const std::uint8_t* above, std::size_t bytes, int bpp) {
#if defined(__SSE2__)
    if (upperFilter != Paeth || lowerFilter != Paeth || !above || bytes == 0 ||
        bytes % static_cast<std::size_t>(bpp) != 0)
        return false;
    if (bpp == 3) {
        unfilterPaethPairSse2<3>(upper, upperOut, lower, lowerOut, above, bytes);
        return true;
    }
    if (bpp == 4) {
        unfilterPaethPairSse2<4>(upper, upperOut, lower, lowerOut, above, bytes);
        return true;
    }
#endif
    return false;
}

} // namespace parvello::codecs
