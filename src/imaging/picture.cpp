/*
 * Keeps a picture as one block of rows, m_stride bytes apart. reset sets size, format and stride
 * together and blackens the pixels; reserveRows and resizeRows then count in that stride, so they
 * need the width and format settled first. The other functions branch on the format, since a mono
 * row packs eight pixels into a byte.
 */
#include "imaging/picture.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace parvello {

namespace {

std::size_t strideFor(int width, PixelFormat format) {
    // A row 10 pixels wide takes 30 bytes in colour and (10 + 7) / 8 = 2 in mono, where the last 6
    // bits are padding.
    return format == PixelFormat::Rgb24 ? static_cast<std::size_t>(width) * 3
                                        : (static_cast<std::size_t>(width) + 7) / 8;
}

} // namespace

Picture::Picture(int width, int height, PixelFormat format) {
    reset(width, height, format);
}

void Picture::reset(int width, int height, PixelFormat format) {
    assert(width >= 0 && height >= 0);
    m_width = width;
    m_height = height;
    m_format = format;
    m_stride = strideFor(width, format);
    // The zeros must be passed explicitly, as the allocator leaves elements unset otherwise. The
    // resolution is not touched.
    m_data.assign(m_stride * static_cast<std::size_t>(height), 0);
}

void Picture::reserveRows(int rows) {
    m_data.reserve(m_stride * static_cast<std::size_t>(std::max(rows, 0)));
    // A picture that grows row by row into fresh memory takes a page fault for every 4 KiB;
    // asking for large pages where the system offers them on request takes one for every 2 MiB.
    constexpr std::uintptr_t LargePage = 2u << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(m_data.data());
    // The start is rounded up and the end down, so only whole large pages inside the buffer are
    // named: a buffer from 3 MiB to 9 MiB gives 4 MiB to 8 MiB. The call is a hint, so its result
    // is ignored.
    const std::uintptr_t begin = (first + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t end = (first + m_data.capacity()) & ~(LargePage - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void Picture::resizeRows(int height) {
    assert(height >= 0);
    m_height = height;
    // Within the reserved capacity the rows stay where they are; growing beyond it moves them, and
    // pointers taken from row() go stale.
    m_data.resize(m_stride * static_cast<std::size_t>(height));
}

Rgb Picture::pixel(int x, int y) const {
    assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
    if (m_format == PixelFormat::Mono1)
        return bit(x, y) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 3;
    return {p[0], p[1], p[2]};
}

void Picture::setPixel(int x, int y, Rgb colour) {
    assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
    if (m_format == PixelFormat::Mono1) {
        setBit(x, y, colour.r >= 128 || colour.g >= 128 || colour.b >= 128);
        return;
    }
    std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 3;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

void Picture::fill(Rgb colour) {
    if (isNull())
        return;
    if (m_format == PixelFormat::Mono1) {
        const bool white = colour.r >= 128 || colour.g >= 128 || colour.b >= 128;
        // Whole bytes are set, padding bits included, which operator== does not look at.
        std::fill(m_data.begin(), m_data.end(), white ? 0xFF : 0x00);
        return;
    }
    std::uint8_t* first = row(0);
    for (int x = 0; x < m_width; ++x) {
        first[x * 3] = colour.r;
        first[x * 3 + 1] = colour.g;
        first[x * 3 + 2] = colour.b;
    }
    for (int y = 1; y < m_height; ++y)
        std::memcpy(row(y), first, m_stride);
}

Picture Picture::toRgb24() const {
    if (m_format == PixelFormat::Rgb24)
        return *this;
    // A new picture starts at the default resolution, so the old one is carried over by hand.
    Picture out(m_width, m_height, PixelFormat::Rgb24);
    out.setDpi(m_dpiX, m_dpiY);
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t v = bit(x, y) ? 255 : 0;
            d[x * 3] = d[x * 3 + 1] = d[x * 3 + 2] = v;
        }
    }
    return out;
}

bool operator==(const Picture& a, const Picture& b) {
    // Resolution is not compared: pictures that differ only in dots per inch are equal.
    if (a.m_width != b.m_width || a.m_height != b.m_height || a.m_format != b.m_format)
        return false;
    if (a.m_format == PixelFormat::Rgb24)
        return a.m_data == b.m_data;
    // Padding bits at the end of a mono row carry no meaning.
    for (int y = 0; y < a.m_height; ++y)
        for (int x = 0; x < a.m_width; ++x)
            if (a.bit(x, y) != b.bit(x, y))
                return false;
    return true;
}

} // namespace parvello
