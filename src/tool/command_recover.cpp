// parvello-tool recover: lists the working copies of unsaved work that designers keep, and writes
// one as a presentation file, for a user whose designer will not start.

#include "presentation/presentation_file.h"
#include "presentation/working_copy.h"
#include "presentation/working_copy_folder.h"
#include "tool/arguments.h"
#include "tool/commands.h"

#include <array>
#include <ctime>
#include <ostream>

namespace parvello::tool {

namespace {

// The flag tells the parser whether a value follows the option: list stands alone, copy takes the
// name that is read below with value("copy").
constexpr std::array kOptions = {OptionSpec{"list", false}, OptionSpec{"copy", true}};

// Cuts milliseconds since the epoch to whole seconds, so 1999 becomes second 1, and formats them
// in the local time zone. Zero, a negative value or a failed conversion leaves the text empty.
std::string localTime(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    char text[32] = "";
    if (ms > 0 && ::localtime_r(&seconds, &parts))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

void list(std::ostream& out, const std::vector<WorkingCopyInfo>& copies) {
    for (const WorkingCopyInfo& copy : copies) {
        out << copy.folder.filename().string() << ": ";
        // Refusal is tested before use, so a copy with both shows as refused. Either way the slide
        // count and time are left out of its line.
        if (!copy.refusal.empty()) {
            out << "refused: " << copy.refusal << '\n';
            continue;
        }
        if (copy.inUse) {
            out << "in use by a running designer\n";
            continue;
        }
        out << copy.slides << (copy.slides == 1 ? " slide" : " slides") << ", last change "
            << localTime(copy.lastChange) << (copy.saved ? ", saved" : ", not saved")
            << (copy.damaged ? ", later changes unreadable" : "") << '\n';
    }
}

} // namespace

int runRecover(std::span<const std::string> argList, const Context& context) {
    auto args = Arguments::parse(argList, kOptions);
    if (!args)
        return context.fail("recover: " + args.error().message);
    if (args->positionals().size() > 1)
        return context.fail("recover: takes at most one output file");
    const std::filesystem::path root = workingCopyRoot();
    if (root.empty())
        return context.fail("recover: there is no cache folder (HOME is not set)");
    const std::vector<WorkingCopyInfo> copies = FindWorkingCopies(root);
    // Without an output file, listing is the whole job. With --list and an output file, the list
    // is printed first and the recovery then goes on.
    if (args->has("list") || args->positionals().empty()) {
        if (copies.empty())
            context.out << "No unsaved work in " << root.string() << '\n';
        list(context.out, copies);
        if (args->positionals().empty())
            return ExitSuccess;
    }

    const std::string output = args->positionals().front();
    const std::string ext = std::filesystem::path(output).extension().string();
    if (ext != ".pvs" && ext != ".exe")
        return context.fail("recover: " + output + " must end in .pvs or .exe");
    const WorkingCopyInfo* chosen = nullptr;
    const std::optional<std::string> name = args->value("copy");
    for (const WorkingCopyInfo& copy : copies) {
        // A name matches whatever state the copy is in; without one, the first copy on offer wins,
        // so which one counts as newest rests on the order FindWorkingCopies returns. The pointer
        // stays valid because copies is const and lives to the end of the function.
        if (name ? copy.folder.filename() == *name : copy.offered()) {
            chosen = &copy;
            break;
        }
    }
    if (!chosen)
        return context.fail(name ? "recover: no working copy named " + *name
                                 : "recover: no unsaved work left by a designer");
    // A copy picked by name has skipped the offered() test, so refusal and use by a designer must
    // be ruled out here, before anything is restored.
    if (!chosen->refusal.empty())
        return context.fail("recover: " + chosen->refusal);
    if (chosen->inUse)
        return context.fail("recover: " + chosen->folder.filename().string() +
                            " is in use by a running designer; save from there");

    AddSlideSettings noThumbnails;
    noThumbnails.thumbnailWidth = 0;
    auto restored = RestoreWorkingCopy(chosen->folder, noThumbnails);
    if (!restored)
        return context.fail("recover: " + restored.error().message);
    // Stopping here keeps an empty presentation from being written over an existing output file.
    if (restored->presentation.isEmpty())
        return context.fail("recover: none of the " + std::to_string(chosen->slides) +
                            " slides could be restored: their pictures are damaged or missing");
    SaveOptions options;
    options.playerPath = context.programFolder / "parvello-play";
    if (Status saved = SavePresentationFile(restored->presentation, output, options); !saved)
        return context.fail(withFileName(output, saved.error().message));
    context.out << "Wrote " << restored->presentation.count() << " slides to " << output << '\n';
    // Unreadable last changes give a warning but leave the exit status at 0. Lost slides change
    // it: with 3 restored and 2 lost, the output says 3 were written, the error stream reports 2,
    // and the status is 2.
    if (restored->damaged)
        context.err << "parvello-tool: recover: the last changes could not be read back\n";
    if (restored->unrestored > 0) {
        context.err << "parvello-tool: recover: " << restored->unrestored
                    << " slides could not be restored: their pictures are damaged or missing\n";
        return ExitSkipped;
    }
    return ExitSuccess;
}

} // namespace parvello::tool
