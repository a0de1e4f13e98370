#pragma once

// The subcommands of parvello-tool. Each lives in its own file and is listed once in the
// table in commands.cpp.

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace parvello::tool {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
// make: the presentation was saved, but some pictures could not be read and were left out.
inline constexpr int ExitSkipped = 2;

struct Context {
    std::filesystem::path programFolder; // where the player program is looked for
    std::ostream& out;
    std::ostream& err;

    // Reports a failure on the error stream and gives the failure exit status.
    int fail(std::string_view message) const;
};

struct Command {
    std::string_view name;
    std::string_view usage;       // the arguments, after the command's name
    std::string_view description; // shown by --help
    int (*run)(std::span<const std::string> args, const Context& context);
};

std::span<const Command> commands();

// The message as it is when it names the file already, else with the file's name in front.
std::string withFileName(const std::string& file, const std::string& message);

int runMake(std::span<const std::string> args, const Context& context);
int runInfo(std::span<const std::string> args, const Context& context);
int runExtract(std::span<const std::string> args, const Context& context);
int runPdf(std::span<const std::string> args, const Context& context);
int runRecover(std::span<const std::string> args, const Context& context);
int runAddFromClipboard(std::span<const std::string> args, const Context& context);

} // namespace parvello::tool
