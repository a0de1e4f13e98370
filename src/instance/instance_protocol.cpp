/*
 * Turns requests to the designer into text lines and back. openPresentationRequest percent-encodes
 * a path for sending; on the receiving side RequestReader gathers socket bytes into lines,
 * parseInstanceRequest classifies a line, and openRequestPath decodes its path. Encoder and
 * decoder share passesUnencoded, so they agree on which bytes may travel bare. Once a reader has
 * overflowed it stays that way and yields nothing more.
 */
#include "instance/instance_protocol.h"

#include <charconv>

namespace parvello {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Spelled out as ASCII ranges, so the locale cannot change which bytes are encoded.
bool passesUnencoded(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == '~';
}

} // namespace

std::optional<std::string> openPresentationRequest(const std::string& path) {
    if (!path.starts_with('/'))
        return std::nullopt;
    std::string line(OpenRequestPrefix);
    for (const char c : path) {
        // A plain char may be signed, and a negative value would index outside HexDigits. Byte
        // 0xC3 gives digits 12 and 3, so "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (passesUnencoded(byte)) {
            line += c;
        } else {
            line += '%';
            line += HexDigits[byte >> 4];
            line += HexDigits[byte & 0xf];
        }
    }
    if (line.size() > MaxRequestBytes)
        return std::nullopt;
    return line;
}

std::optional<std::string> openRequestPath(std::string_view line) {
    if (!line.starts_with(OpenRequestPrefix))
        return std::nullopt;
    line.remove_prefix(OpenRequestPrefix.size());
    std::string path;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (passesUnencoded(byte)) {
            path += line[i];
            continue;
        }
        // For "%41" at i = 0, i + 2 is 2 and the size 3, so both digits are there; "%4" is refused
        // before from_chars could read past the view.
        if (line[i] != '%' || i + 2 >= line.size())
            return std::nullopt;
        unsigned value = 0;
        const char* digits = line.data() + i + 1;
        // from_chars stops at the first non-hex character without an error: "%4G" yields 4 with
        // end one short, which the comparison with digits + 2 catches.
        const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
        // A zero byte would end the path early wherever it is used.
        if (error != std::errc() || end != digits + 2 || value == 0)
            return std::nullopt;
        path += static_cast<char>(value);
        i += 2;
    }
    if (!path.starts_with('/'))
        return std::nullopt;
    return path;
}

InstanceRequest parseInstanceRequest(std::string_view line) {
    if (const auto zero = line.find('\0'); zero != std::string_view::npos)
        line = line.substr(0, zero);
    if (line == ActivateRequest)
        return InstanceRequest::Activate;
    if (line == AddFromClipboardRequest || line == "1")
        return InstanceRequest::AddFromClipboard;
    if (openRequestPath(line))
        return InstanceRequest::OpenPresentation;
    return InstanceRequest::Ignored;
}

void RequestReader::append(std::string_view bytes) {
    if (m_overflowed)
        return;
    m_buffer.append(bytes);
    // Whole lines are measured when they are taken; here only the unfinished last one, which
    // may carry the "\r" of its terminator on top of MaxRequestBytes.
    const auto lastEnd = m_buffer.rfind('\n');
    const std::size_t tail =
        lastEnd == std::string::npos ? m_buffer.size() : m_buffer.size() - lastEnd - 1;
    // A tail of 4097 bytes may still be a full line of 4096 plus "\r"; one of 4098 cannot become
    // valid.
    if (tail > MaxRequestBytes + 1) {
        m_overflowed = true;
        m_buffer.clear();
    }
}

std::optional<std::string> RequestReader::next() {
    if (m_overflowed)
        return std::nullopt;
    const auto end = m_buffer.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 1);
    if (line.ends_with('\r'))
        line.pop_back();
    if (line.size() > MaxRequestBytes) {
        m_overflowed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    return line;
}

} // namespace parvello
