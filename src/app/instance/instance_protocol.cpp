#include "app/instance/instance_protocol.h"

namespace parvello {

InstanceRequest parseInstanceRequest(std::string_view line) {
    if (const auto zero = line.find('\0'); zero != std::string_view::npos)
        line = line.substr(0, zero);
    if (line == ActivateRequest)
        return InstanceRequest::Activate;
    if (line == AddFromClipboardRequest || line == "1")
        return InstanceRequest::AddFromClipboard;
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
