#pragma once

// The picture every part of the program works on: 24-bit RGB or 1-bit black and white,
// with its resolution in dots per inch.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace parvello {

enum class PixelFormat : std::uint8_t {
    Rgb24, // three bytes per pixel in the order R, G, B; rows without padding
    Mono1, // one bit per pixel, most significant bit first, rows padded to whole bytes; 1 = white
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Leaves new elements unset, so that growing a buffer does not write memory that is about to be
// written anyway, nor take it from the system before it is.
template <class T> struct UnfilledAllocator : std::allocator<T> {
    using value_type = T;
    template <class U> struct rebind { using other = UnfilledAllocator<U>; };
    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Picture {
public:
    static constexpr int DefaultDpi = 96;

    Picture() = default;
    // A picture filled with black (Rgb24) or black bits (Mono1).
    Picture(int width, int height, PixelFormat format = PixelFormat::Rgb24);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool isNull() const { return m_width == 0 || m_height == 0; }
    bool isMono() const { return m_format == PixelFormat::Mono1; }

    int dpiX() const { return m_dpiX; }
    int dpiY() const { return m_dpiY; }
    void setDpi(int x, int y) {
        m_dpiX = x;
        m_dpiY = y;
    }

    std::size_t stride() const { return m_stride; }
    std::uint8_t* row(int y) { return m_data.data() + static_cast<std::size_t>(y) * m_stride; }
    const std::uint8_t* row(int y) const {
        return m_data.data() + static_cast<std::size_t>(y) * m_stride;
    }
    std::span<std::uint8_t> bytes() { return m_data; }
    std::span<const std::uint8_t> bytes() const { return m_data; }

    // Pixel access for either format; for Mono1 a pixel is white when any channel is >= 128.
    Rgb pixel(int x, int y) const;
    void setPixel(int x, int y, Rgb colour);
    bool bit(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void setBit(int x, int y, bool white) {
        std::uint8_t& byte = row(y)[x >> 3];
        const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
        byte = white ? (byte | mask) : (byte & ~mask);
    }

    void fill(Rgb colour);
    // The same picture as 24-bit RGB (a copy when it already is).
    Picture toRgb24() const;

    // Changes the size, keeping the buffer's capacity so hot paths can reuse one picture.
    void reset(int width, int height, PixelFormat format = PixelFormat::Rgb24);

    // Room for `rows` rows, so that growing up to them never moves the buffer. A large buffer's
    // memory is only taken from the system as its rows are written.
    void reserveRows(int rows);
    // Changes the height, keeping the rows above it. Rows added hold no set value: the caller
    // writes them at once.
    void resizeRows(int height);

    friend bool operator==(const Picture& a, const Picture& b);

private:
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Rgb24;
    std::size_t m_stride = 0;
    int m_dpiX = DefaultDpi;
    int m_dpiY = DefaultDpi;
    std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>> m_data;
};

// The largest side a decoder accepts; keeps a damaged header from asking for gigabytes.
inline constexpr int MaxPictureSide = 32768;
inline constexpr std::uint64_t MaxPicturePixels = 256ull * 1024 * 1024;

} // namespace parvello
