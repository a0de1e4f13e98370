#pragma once

// Refusing an output name before anything is read or written: a name that is not of the kind of
// file being written, a symbolic link that leads to a file of another kind, or a name that is one
// of the files the output is made from (under another name, a hard link or a symbolic link).
// Writing there would destroy a file the user still needs, and the atomic writer, which replaces
// what a link points to, would not notice.

#include "imaging/result.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace parvello {

struct OutputKind {
    // What is written, for messages: "a PDF brochure".
    std::string what;
    // The names it may be written to, for messages: ".pdf".
    std::string names;
    // Whether a lower-case extension with its dot ("" for none) is one of them.
    std::function<bool(std::string_view extension)> accepts;
};

// An output kind that takes exactly these lower-case extensions.
OutputKind outputKindOf(std::string what, std::span<const std::string_view> extensions);

// The extension of a name in lower case, with its dot.
std::string lowerExtension(const std::filesystem::path& path);

// Whether the two names stand for one file (one device and inode, links followed). Names that
// do not exist are never the same file.
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Refuses `output` when its name, or the name it finally leads to through symbolic links, is not
// one `kind` accepts, or when it is one of `inputs`. The message names the output.
Status checkOutputFile(const std::filesystem::path& output, const OutputKind& kind,
                       std::span<const std::filesystem::path> inputs = {});

} // namespace parvello
