/*
 * Decides whether an output name may be written by looking at its extension, at the extension a
 * symbolic link resolves to, and at the device and inode of each input. checkOutputFile makes
 * these tests in that order and returns the first refusal, using the accepting function and the
 * wording held in the kind.
 */
#include "imaging/output_file_check.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace parvello {

namespace fs = std::filesystem;

namespace {

// The file a name finally stands for; a name that does not exist yet stands for itself.
fs::path finalName(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

std::string listOf(std::span<const std::string_view> extensions) {
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // Three entries read ".a, .b or .c", two read ".a or .b", and one stands alone.
        if (i > 0)
            text += i + 1 == extensions.size() ? " or " : ", ";
        text += extensions[i];
    }
    return text;
}

} // namespace

OutputKind outputKindOf(std::string what, std::span<const std::string_view> extensions) {
    // Owned copies, because the returned function keeps them and may be called after the caller's
    // views are gone.
    std::vector<std::string> accepted(extensions.begin(), extensions.end());
    return {std::move(what), listOf(extensions),
            [accepted = std::move(accepted)](std::string_view extension) {
                return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
            }};
}

std::string lowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    // tolower is undefined for negative values, which a plain char above 127 can be, hence
    // unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers are unique only within one device, so both must match.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Status checkOutputFile(const fs::path& output, const OutputKind& kind,
                       std::span<const fs::path> inputs) {
    const std::string refusal = output.string() + " is not a name to write " + kind.what +
                                " to; the name must end in " + kind.names;
    if (!kind.accepts(lowerExtension(output)))
        return Error{refusal};
    const fs::path target = finalName(output);
    // Tested again only when resolving changed the name, and the message then shows both ends.
    if (target != output && !kind.accepts(lowerExtension(target)))
        return Error{output.string() + " leads to " + target.string() + ", which is not a name " +
                     "to write " + kind.what + " to; the name must end in " + kind.names};
    for (const fs::path& input : inputs)
        if (isSameFile(output, input))
            return Error{output.string() + " is also " + input.string() +
                         ", which is read to make it; writing it would destroy that file"};
    return {};
}

} // namespace parvello
