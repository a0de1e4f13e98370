#pragma once

// What the command line asks for. Without argument the program is the designer; a presentation
// (".pvs" in any case, or any file that ends with the presentation trailer, such as a
// self-running one) opens in the designer; any other file opens in the picture editor. Only the
// first argument counts.

#include <filesystem>
#include <string>
#include <vector>

namespace parvello {

enum class StartMode {
    Designer,
    DesignerWithPresentation,
    Editor,
};

struct StartRequest {
    StartMode mode = StartMode::Designer;
    // Absolute for a presentation, as given for a picture.
    std::filesystem::path file;
};

// `arguments` without the program's own name.
StartRequest startRequestFor(const std::vector<std::string>& arguments);

bool isPresentationFile(const std::filesystem::path& path);

} // namespace parvello
