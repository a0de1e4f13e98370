// parvello-tool: makes, lists and unpacks presentations from the command line.

#include "settings/version.h"
#include "tool/commands.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

using parvello::tool::Command;
using parvello::tool::Context;

// The link names the running program itself, so this works even when the shell found it through
// PATH and argv[0] is a bare name. If the link cannot be read, argv[0] is resolved against the
// current directory instead. Commands look for the player in this folder.
std::filesystem::path programFolder(const char* argv0) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.parent_path();
    return std::filesystem::absolute(argv0, ec).parent_path();
}

void printUsage(std::ostream& out) {
    out << "Usage: parvello-tool COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& command : parvello::tool::commands())
        out << "  parvello-tool " << command.name << ' ' << command.usage << '\n';
    out << "\nparvello-tool COMMAND --help describes a command.\n"
           "  --help           show this help\n"
           "  --version        show the version\n"
           "Exit status: 0 on success, 1 on failure, 2 when make left out pictures it could not "
           "read.\n";
}

void printCommandHelp(std::ostream& out, const Command& command) {
    out << "Usage: parvello-tool " << command.name << ' ' << command.usage << "\n\n"
        << command.description << '\n';
}

// "--help" among the options (not after "--") asks for the command's help.
bool asksForHelp(const std::vector<std::string>& args) {
    // Without a "--" the search covers all arguments. After one, as in "make OUT -- --help", the
    // word is left for the command to read as a plain argument.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::find(args.begin(), end, "--help") != end;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the first output on the standard streams.
    std::ios::sync_with_stdio(false);
    const Context context{programFolder(argv[0]), std::cout, std::cerr};
    // A missing command is an error, so the usage goes to the error stream with status 1; asked
    // for with --help, the same text goes to standard output with status 0.
    if (argc < 2) {
        printUsage(std::cerr);
        return parvello::tool::ExitFailure;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        printUsage(std::cout);
        return parvello::tool::ExitSuccess;
    }
    if (first == "--version") {
        std::cout << "parvello-tool " << parvello::versionString() << '\n';
        return parvello::tool::ExitSuccess;
    }
    const auto all = parvello::tool::commands();
    const auto command =
        std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == first; });
    if (command == all.end()) {
        std::cerr << "parvello-tool: unknown command \"" << first << "\"\n";
        printUsage(std::cerr);
        return parvello::tool::ExitFailure;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Handled here for every command, before its own parser sees the arguments, so asking for help
    // never starts any work.
    if (asksForHelp(args)) {
        printCommandHelp(std::cout, *command);
        return parvello::tool::ExitSuccess;
    }
    return command->run(args, context);
}
