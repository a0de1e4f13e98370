/*
 * Appends numbers, raw bytes and text to one growing vector; the appending calls return the
 * builder, so a header can be written as one chain in file order.
 */
#pragma once

// Writing little-endian fields when a test builds a file by hand.

#include "imaging/codec.h"

#include <initializer_list>
#include <string_view>

namespace parvello::test {

class BytesBuilder {
public:
    BytesBuilder& u8(unsigned v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // The cast in u8 drops anything above 16 bits; 0x1234 becomes 34 12.
    BytesBuilder& le16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
    BytesBuilder& le32(std::uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    BytesBuilder& bytes(std::initializer_list<std::uint8_t> list) {
        m_bytes.insert(m_bytes.end(), list.begin(), list.end());
        return *this;
    }
    BytesBuilder& bytes(const Bytes& more) {
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    BytesBuilder& text(std::string_view s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    std::size_t size() const { return m_bytes.size(); }
    // A reference into the builder: copy it to outlive the builder.
    const Bytes& get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

} // namespace parvello::test
