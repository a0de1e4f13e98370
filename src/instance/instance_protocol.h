#pragma once

// The requests a running designer accepts on its socket. A request is one line of at most
// MaxRequestBytes bytes ended by "\n" (or "\r\n"); every request that arrives whole is answered
// with the line "0", so the sender knows it was read, whatever the request meant.
//
//   activate      another designer start: the running designer comes to the front
//   addfromclip   add the clipboard picture as a new slide (also the line "1")
//   open PATH     open the presentation file PATH, an absolute path in which every byte other
//                 than a letter, a digit or one of "/._-~" is written as "%" and two hex digits;
//                 the path is only ever opened as a presentation, never run or interpreted
//
// The text of a request counts up to its first zero byte and is compared exactly; any other
// request is answered and ignored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvello {

enum class InstanceRequest {
    Activate,
    AddFromClipboard,
    OpenPresentation,
    Ignored,
};

inline constexpr std::size_t MaxRequestBytes = 4096;
inline constexpr std::string_view ActivateRequest = "activate";
inline constexpr std::string_view AddFromClipboardRequest = "addfromclip";
inline constexpr std::string_view RequestAnswer = "0";
inline constexpr std::string_view OpenRequestPrefix = "open ";

// What a request line (without its "\n") asks for.
InstanceRequest parseInstanceRequest(std::string_view line);

// The request line that asks to open `path`; nothing for a path that is not absolute or too
// long for one request.
std::optional<std::string> openPresentationRequest(const std::string& path);
// The path of an open request, decoded; nothing when the line is not a well-formed one.
std::optional<std::string> openRequestPath(std::string_view line);

// Splits the bytes a client sends into request lines, refusing to hold more than one request's
// worth of bytes so that a client cannot make the designer buffer without end.
class RequestReader {
public:
    void append(std::string_view bytes);

    // The next whole request line without its terminator, or nothing when none is complete yet
    // or the client has overflowed.
    std::optional<std::string> next();

    // True once a line has grown beyond MaxRequestBytes; the connection is then beyond repair.
    bool overflowed() const { return m_overflowed; }

private:
    std::string m_buffer;
    bool m_overflowed = false;
};

} // namespace parvello
