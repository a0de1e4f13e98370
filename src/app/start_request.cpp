/*
 * Decides from the first argument how the program starts. The test on the name comes first, and a
 * file's end is read only when its extension does not settle the matter. File system errors are
 * not reported: a path that cannot be examined simply counts as no presentation unless its
 * extension says otherwise.
 */
#include "app/start_request.h"

#include "presentation/presentation_layout.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace parvello {

namespace {

bool hasPresentationExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Going through unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which would be undefined.
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".pvs";
}

bool endsWithTrailer(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    const auto magicSize = static_cast<std::streamoff>(layout::Magic.size());
    // A file shorter than the trailer makes this seek fail.
    if (!in.seekg(-magicSize, std::ios::end))
        return false;
    std::string tail(layout::Magic.size(), '\0');
    return in.read(tail.data(), magicSize) && tail == layout::Magic;
}

} // namespace

bool isPresentationFile(const std::filesystem::path& path) {
    return hasPresentationExtension(path) || endsWithTrailer(path);
}

StartRequest startRequestFor(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    const std::filesystem::path file(arguments.front());
    if (!isPresentationFile(file))
        return {StartMode::Editor, file};
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    return {StartMode::DesignerWithPresentation, error ? file : absolute.lexically_normal()};
}

} // namespace parvello
