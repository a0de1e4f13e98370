/*
 * Moves whole files between disk and string without converting line ends or encoding, and hands
 * failures back as Result or Status values.
 */
#include "platform/freedesktop/text_file.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/codec.h"

namespace parvello {

Result<std::string> readTextFile(const std::filesystem::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

Status writeTextFile(const std::filesystem::path& path, const std::string& text) {
    std::error_code error;
    // A folder that already exists is no error here, and the error_code form reports a failure
    // instead of throwing.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return Error{"Cannot create the folder " + path.parent_path().string() + ": " +
                     error.message()};
    auto writer = AtomicFileWriter::create(path);
    if (!writer)
        return writer.error();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto written = writer->write({bytes, text.size()}); !written)
        return written;
    return writer->commit();
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Text of blanks only ends here, before npos could be used as a position. The result is a view
    // into the caller's text.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace parvello
