/*
 * Holds the table that drives both command dispatch and the help texts, and the helpers that give
 * error messages a common form. The main program gets the table through commands(), looks up the
 * first argument by name and calls the function stored in the entry. A command that cannot go on
 * builds its message, with withFileName when a file is concerned, and returns the result of
 * Context::fail as its exit status.
 */
#include "tool/commands.h"

#include <array>
#include <ostream>

namespace parvello::tool {

namespace {

// The order here is the order in which the usage text lists the commands. A new command needs an
// entry here and its run function declared in commands.h; the array works out its own length,
// which is why every element spells out the type Command. Names must differ, since the lookup
// stops at the first match. The descriptions are printed as they stand, line breaks included, and
// nothing ties them to the option parsing, so a changed option or limit has to be changed in both
// places.
constexpr std::array kCommands = {
    Command{"make",
            "OUT [--duration N] [--jpeg | --compressed] [--max-width W] [--max-height H] "
            "[--no-shrink] [--no-labels] PICTURE...",
            "Makes a presentation of the pictures, one slide each, as the designer adds them\n"
            "from files, and saves it as OUT (a self-running presentation when OUT ends in\n"
            "\".exe\"; the player parvello-play must be beside this program; a web slide\n"
            "show, one HTML file that plays in a browser, when OUT ends in \".html\"; a video\n"
            "when OUT ends in \".mp4\" (H.264) or \".webm\" (VP9); an animated GIF when OUT\n"
            "ends in \".gif\"). Videos and GIFs show each slide for its time, unscaled in the\n"
            "middle of a picture the size of the largest slide, with its label under it.\n"
            "  --duration N     display time of each slide in 1/100 s (default 100)\n"
            "  --jpeg           save every slide as JPEG\n"
            "  --compressed     save every slide compressed, also pictures named .jpg\n"
            "  --max-width W    largest slide width, 1 to 2000 (default 800)\n"
            "  --max-height H   largest slide height, 1 to 2000 (default 600)\n"
            "  --no-shrink      keep pictures larger than the largest slide size as they are\n"
            "  --no-labels      videos and GIFs: leave out the caption bar with the labels\n"
            "By default a slide is saved as JPEG when its file name ends in \".jpg\".\n"
            "Pictures that cannot be read are reported and left out; the others are saved\n"
            "and the exit status is 2. An OUT that does not end in \".pvs\", \".exe\",\n"
            "\".html\", \".mp4\", \".webm\" or \".gif\", or that is one of the pictures, is\n"
            "refused before anything is read.",
            runMake},
    Command{"info", "FILE [--json]",
            "Prints the header of a presentation and each slide's record as stored in it.\n"
            "  --json           print one JSON object",
            runInfo},
    Command{"extract", "FILE DIR",
            "Writes each slide's picture as DIR/slide-001.png, slide-002.png, ...\n"
            "DIR is created when it does not exist.",
            runExtract},
    Command{"pdf", "PRESENTATION OUT.pdf [--columns C] [--rows R] [--proportional]",
            "Writes the PDF brochure of a presentation (or a self-running presentation) as\n"
            "the designer saves one: every slide in order on A4 pages, C columns by R rows of\n"
            "slides to a page with each slide's label under it, the date and page number at\n"
            "the top, and a bookmark for every page and every slide. OUT.pdf is replaced only\n"
            "when the whole brochure was written.\n"
            "  --columns C      slides across a page, 1 to 100 (default 1)\n"
            "  --rows R         slides down a page, 1 to 100 (default 1; at most 29 leave\n"
            "                   room for the pictures)\n"
            "  --proportional   scale every slide by one factor, so that the largest width and\n"
            "                   the largest height fit a cell; by default each slide fills its\n"
            "                   cell as far as its proportions allow",
            runPdf},
    Command{"recover", "[--list] [--copy NAME] [OUT.pvs]",
            "Lists the unsaved work that Parvello designers keep while they run (in\n"
            "$XDG_CACHE_HOME/parvello/unsaved) and, given OUT, writes the newest work left\n"
            "by a designer that ended without saving as the presentation OUT (a self-running\n"
            "presentation when OUT ends in \".exe\"). The work itself is kept; the designer\n"
            "offers it again at its next start.\n"
            "  --list           list the working copies also when OUT is given\n"
            "  --copy NAME      write the working copy NAME (as listed) instead of the newest\n"
            "Slides whose pictures are damaged or missing are left out, and the exit status\n"
            "is then 2.",
            runRecover},
    Command{"add-from-clipboard", "",
            "Asks the running Parvello designer to add the picture on the clipboard as a new\n"
            "slide. Exit status 0 when the designer took the request; 1 and \"Parvello is not\n"
            "running\" when no designer runs for this user.",
            runAddFromClipboard},
};

} // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it or pointers to its entries.
std::span<const Command> commands() {
    return kCommands;
}

// Looks for the name anywhere in the message. With the file a.pvs, "cannot open a.pvs" stays as it
// is, while "disk full" becomes "a.pvs: disk full". An empty name counts as found, so no stray
// colon is put in front.
std::string withFileName(const std::string& file, const std::string& message) {
    return message.find(file) != std::string::npos ? message : file + ": " + message;
}

// Adds the program's name but not the command's, so callers begin their message with it: "recover:
// takes at most one output file" comes out as "parvello-tool: recover: takes at most one output
// file". It can be const because the stream is held by reference.
int Context::fail(std::string_view message) const {
    err << "parvello-tool: " << message << '\n';
    return ExitFailure;
}

} // namespace parvello::tool
