/*
 * Treats the lowest bits of a picture's colour bytes as one stream of bytes, a header followed by
 * the data. ColourBytes turns a bit's index into a place in the picture, and both writing and
 * reading go through it, so the two must keep the same order. Writing checks the room before it
 * touches a pixel. Reading takes the length from the header but bounds it by the same room.
 */
#include "imaging/ops/hidden_data.h"

#include <algorithm>
#include <array>
#include <string>

namespace parvello {

namespace {

// Walks the usable colour bytes in storage order.
class ColourBytes {
public:
    // A width of 10 gives 28 usable bytes a row. A width of 0 gives -2, which bitCount() turns
    // into no bits; offset() divides by this value, so callers check the room first.
    explicit ColourBytes(const Picture& picture)
        : m_picture(picture), m_perRow(3LL * picture.width() - 2) {}

    long long bitCount() const { return m_perRow > 0 ? m_perRow * m_picture.height() : 0; }

    // The colour byte holding bit `index`: stored as blue, green, red while our rows hold red,
    // green, blue.
    std::size_t offset(long long index) const {
        const long long y = index / m_perRow;
        const long long k = index % m_perRow;
        // With a width of 4 a row has 10 usable bytes. Index 13 is row 1, k = 3, so offset 3 + 2 =
        // 5 in the row, the second pixel's blue. The last, k = 9, lands on 11: the last pixel
        // gives only its blue.
        return static_cast<std::size_t>(y) * m_picture.stride() +
               static_cast<std::size_t>(k / 3 * 3 + (2 - k % 3));
    }

private:
    const Picture& m_picture;
    long long m_perRow;
};

// Moves a byte by at most 1. An even byte is at most 254, so adding 1 for a set bit cannot
// overflow; only a clear bit on 255 has to go down.
std::uint8_t storeBit(std::uint8_t byte, bool one) {
    if (one)
        return byte % 2 ? byte : static_cast<std::uint8_t>(byte + 1);
    if (byte % 2 == 0)
        return byte;
    return byte == 255 ? 254 : static_cast<std::uint8_t>(byte + 1);
}

// Reads `count` bytes starting at stored byte `first`; the caller keeps them within the picture.
void readStored(const Picture& picture, long long first, std::span<std::uint8_t> out) {
    const ColourBytes bytes(picture);
    const auto data = picture.bytes();
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint8_t value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const long long index = (first + static_cast<long long>(i)) * 8 + bit;
            value |= static_cast<std::uint8_t>((data[bytes.offset(index)] & 1) << bit);
        }
        out[i] = value;
    }
}

} // namespace

long long hiddenCapacity(const Picture& picture) {
    if (picture.isMono())
        return 0;
    return static_cast<long long>(picture.width()) * picture.height() * 3 / 8 - HiddenHeaderBytes;
}

long long hiddenRoom(const Picture& picture) {
    if (picture.isMono())
        return 0;
    // A 10 x 10 picture has 280 usable bits, so 35 bytes and room for 27, where hiddenCapacity()
    // gives 29.
    return std::max(0LL, ColourBytes(picture).bitCount() / 8 - HiddenHeaderBytes);
}

Result<bool> writeHiddenData(Picture& picture, std::span<const std::uint8_t> data) {
    if (picture.isMono())
        return false;
    const long long room = hiddenRoom(picture);
    // The second test is there because the header has only 32 bits for the length.
    if (static_cast<long long>(data.size()) > room || data.size() > UINT32_MAX) {
        // The space the dialog shows counts every colour byte; say why less fits.
        const long long shown = hiddenCapacity(picture);
        const std::string why =
            shown > room ? " (the last two colour bytes of each pixel row hold no text, so less "
                           "fits than the hidden text space of " +
                               std::to_string(shown) + " bytes)"
                         : "";
        return Error{"The text needs " + std::to_string(data.size()) +
                     " bytes but the picture has room for " + std::to_string(room) + why +
                     ". Shorten the text or use a larger picture."};
    }
    const auto length = static_cast<std::uint32_t>(data.size());
    const std::array<std::uint8_t, HiddenHeaderBytes> header = {
        0,
        0,
        0,
        0,
        static_cast<std::uint8_t>(length),
        static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(length >> 16),
        static_cast<std::uint8_t>(length >> 24)};
    const ColourBytes bytes(picture);
    const auto pixels = picture.bytes();
    long long index = 0;
    // The index runs on from one call to the next, so the data follows the header without a gap.
    const auto store = [&](std::uint8_t value) {
        for (int bit = 0; bit < 8; ++bit, ++index) {
            std::uint8_t& target = pixels[bytes.offset(index)];
            target = storeBit(target, (value >> bit) & 1);
        }
    };
    for (const std::uint8_t value : header)
        store(value);
    for (const std::uint8_t value : data)
        store(value);
    return true;
}

std::uint32_t readHiddenBytes(const Picture& picture, std::span<std::uint8_t> buffer) {
    if (picture.isMono() || ColourBytes(picture).bitCount() / 8 < HiddenHeaderBytes)
        return 0;
    std::array<std::uint8_t, HiddenHeaderBytes> header{};
    readStored(picture, 0, header);
    const std::uint32_t length = header[4] | (header[5] << 8) | (header[6] << 16) |
                                 (static_cast<std::uint32_t>(header[7]) << 24);
    // The stated length may be anything, since ordinary pixels also read as a header; the room
    // keeps the read inside the picture. An empty buffer copies nothing and just gets the length.
    const auto count =
        std::min<long long>({static_cast<long long>(buffer.size()), length, hiddenRoom(picture)});
    readStored(picture, HiddenHeaderBytes, buffer.first(static_cast<std::size_t>(count)));
    return length;
}

std::optional<std::vector<std::uint8_t>> readHiddenData(const Picture& picture) {
    if (picture.isMono() || ColourBytes(picture).bitCount() / 8 < HiddenHeaderBytes)
        return std::nullopt;
    std::array<std::uint8_t, HiddenHeaderBytes> header{};
    readStored(picture, 0, header);
    if (header[0] != 0 || header[1] != 0 || header[2] != 0 || header[3] != 0)
        return std::nullopt;
    const std::uint32_t length = readHiddenBytes(picture, {});
    // Bounded before the vector is made, so a huge stated length takes no more memory than the
    // picture can fill. A stated length of 0 gives an empty vector, not nullopt.
    std::vector<std::uint8_t> data(
        static_cast<std::size_t>(std::min<long long>(length, hiddenRoom(picture))));
    readHiddenBytes(picture, data);
    return data;
}

} // namespace parvello
