#pragma once

// Reading a file format's fields without ever stepping past the data. A read past the end
// yields zero and marks the reader failed, so a parser reads a whole header and checks once.

#include "imaging/codec.h"

#include <cstddef>
#include <cstdint>

namespace parvello::codecs {

class ByteReader {
public:
    explicit ByteReader(ByteView data, std::size_t position = 0)
        : m_data(data), m_position(position) {
        if (position > data.size())
            fail();
    }

    std::size_t position() const { return m_position; }
    std::size_t size() const { return m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_position; }
    bool has(std::size_t count) const { return count <= remaining(); }
    bool atEnd() const { return m_position == m_data.size(); }
    bool failed() const { return m_failed; }

    bool seek(std::size_t position) {
        if (position > m_data.size())
            return fail();
        m_position = position;
        return true;
    }
    bool skip(std::size_t count) {
        if (!has(count))
            return fail();
        m_position += count;
        return true;
    }

    std::uint8_t u8() {
        if (!has(1)) {
            fail();
            return 0;
        }
        return m_data[m_position++];
    }
    std::uint16_t le16() {
        const std::uint8_t* p = take(2);
        return p ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : 0;
    }
    std::uint32_t le32() {
        const std::uint8_t* p = take(4);
        return p ? static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                       static_cast<std::uint32_t>(p[2]) << 16 |
                       static_cast<std::uint32_t>(p[3]) << 24
                 : 0;
    }
    std::int32_t les32() { return static_cast<std::int32_t>(le32()); }
    std::int16_t les16() { return static_cast<std::int16_t>(le16()); }

    // The next `count` bytes, or an empty view (and a failed reader) when fewer remain.
    ByteView bytes(std::size_t count) {
        const std::uint8_t* p = take(count);
        return p ? ByteView(p, count) : ByteView();
    }

private:
    const std::uint8_t* take(std::size_t count) {
        if (!has(count)) {
            fail();
            return nullptr;
        }
        const std::uint8_t* p = m_data.data() + m_position;
        m_position += count;
        return p;
    }
    bool fail() {
        m_failed = true;
        m_position = m_data.size();
        return false;
    }

    ByteView m_data;
    std::size_t m_position = 0;
    bool m_failed = false;
};

} // namespace parvello::codecs
