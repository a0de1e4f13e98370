#include "tool/commands.h"

#include <array>
#include <ostream>

namespace parvello::tool {

namespace {

constexpr std::array kCommands = {
    Command{"make",
            "OUT [--duration N] [--jpeg | --compressed] [--max-width W] [--max-height H] "
            "[--no-shrink] PICTURE...",
            "Makes a presentation of the pictures, one slide each, as the designer adds them\n"
            "from files, and saves it as OUT (a self-running presentation when OUT ends in\n"
            "\".exe\"; the player parvello-play must be beside this program; a web slide\n"
            "show, one HTML file that plays in a browser, when OUT ends in \".html\").\n"
            "  --duration N     display time of each slide in 1/100 s (default 100)\n"
            "  --jpeg           save every slide as JPEG\n"
            "  --compressed     save every slide compressed, also pictures named .jpg\n"
            "  --max-width W    largest slide width, 1 to 2000 (default 800)\n"
            "  --max-height H   largest slide height, 1 to 2000 (default 600)\n"
            "  --no-shrink      keep pictures larger than the largest slide size as they are\n"
            "By default a slide is saved as JPEG when its file name ends in \".jpg\".\n"
            "Pictures that cannot be read are reported and left out; the others are saved\n"
            "and the exit status is 2.",
            runMake},
    Command{"info", "FILE [--json]",
            "Prints the header of a presentation and each slide's record as stored in it.\n"
            "  --json           print one JSON object",
            runInfo},
    Command{"extract", "FILE DIR",
            "Writes each slide's picture as DIR/slide-001.png, slide-002.png, ...\n"
            "DIR is created when it does not exist.",
            runExtract},
    Command{"add-from-clipboard", "",
            "Asks the running Parvello designer to add the picture on the clipboard as a new\n"
            "slide. Exit status 0 when the designer took the request; 1 and \"Parvello is not\n"
            "running\" when no designer runs for this user.",
            runAddFromClipboard},
};

} // namespace

std::span<const Command> commands() {
    return kCommands;
}

std::string withFileName(const std::string& file, const std::string& message) {
    return message.find(file) != std::string::npos ? message : file + ": " + message;
}

int Context::fail(std::string_view message) const {
    err << "parvello-tool: " << message << '\n';
    return ExitFailure;
}

} // namespace parvello::tool
