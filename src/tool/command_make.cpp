// parvello-tool make: pictures to a presentation, as the designer adds files and saves.

#include "imaging/output_file_check.h"
#include "playback/video/show_export.h"
#include "playback/web/web_show.h"
#include "presentation/add_slide.h"
#include "presentation/presentation_file.h"
#include "tool/arguments.h"
#include "tool/commands.h"

#include <array>
#include <limits>
#include <ostream>

namespace parvello::tool {

namespace {

constexpr std::array kOptions = {
    OptionSpec{"duration", true},   OptionSpec{"jpeg", false},      OptionSpec{"compressed", false},
    OptionSpec{"max-width", true},  OptionSpec{"max-height", true}, OptionSpec{"no-shrink", false},
    OptionSpec{"no-labels", false},
};

// The designer's spin boxes for the largest slide size go from 1 to 2000.
constexpr long long MaxSlideSide = 2000;

// Turns the options into settings for adding slides, stopping at the first bad one. Options that
// are not given leave the defaults of AddSlideSettings in place, and the background is never set
// here.
Result<AddSlideSettings> settingsFrom(const Arguments& args) {
    AddSlideSettings settings;
    if (args.has("jpeg") && args.has("compressed"))
        return Error{"--jpeg and --compressed exclude each other"};
    // This carries only --jpeg. The effect of --compressed comes in runMake, once the slides
    // exist.
    settings.saveAsJpeg = args.has("jpeg");
    settings.shrink = !args.has("no-shrink");
    if (const auto text = args.value("duration")) {
        // The bounds are those of the 32-bit field, so negative durations are accepted too.
        auto duration = parseInteger(*text, "duration", std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
        if (!duration)
            return duration.error();
        settings.duration = *duration;
    }
    if (const auto text = args.value("max-width")) {
        auto width = parseInteger(*text, "max-width", 1, MaxSlideSide);
        if (!width)
            return width.error();
        settings.maxWidth = *width;
    }
    if (const auto text = args.value("max-height")) {
        auto height = parseInteger(*text, "max-height", 1, MaxSlideSide);
        if (!height)
            return height.error();
        settings.maxHeight = *height;
    }
    return settings;
}

// The kinds of file make writes, told by the name's extension in any case.
const OutputKind& makeOutputKind() {
    // Both objects are static: the kind is built on the first call and the returned reference
    // stays valid afterwards.
    static constexpr std::string_view names[] = {".pvs", ".exe",  ".html", ".htm",
                                                 ".mp4", ".webm", ".gif"};
    static const OutputKind kind = outputKindOf("a show", names);
    return kind;
}

} // namespace

// Runs in a fixed order: options, output name, pictures, then one of three writers chosen by the
// output's name. A picture that cannot be added is reported and skipped without stopping the run.
// The exit code then tells a full success from one with pictures left out.
int runMake(std::span<const std::string> argList, const Context& context) {
    auto args = Arguments::parse(argList, kOptions);
    if (!args)
        return context.fail("make: " + args.error().message);
    const auto& positionals = args->positionals();
    if (positionals.size() < 2)
        return context.fail("make: needs the output file and at least one picture");
    auto settings = settingsFrom(*args);
    if (!settings)
        return context.fail("make: " + settings.error().message);

    const std::filesystem::path output = positionals.front();
    const std::vector<std::filesystem::path> pictures(positionals.begin() + 1, positionals.end());
    // Forgetting the output name makes the first picture the output: refused before anything
    // is read.
    if (Status name = checkOutputFile(output, makeOutputKind(), pictures); !name)
        return context.fail("make: " + name.error().message);
    Presentation presentation;
    const AddFilesReport report = AddSlidesFromFiles(presentation, pictures, *settings);
    for (const SkippedFile& skipped : report.skipped)
        context.err << "parvello-tool: skipped: " << skipped.reason << '\n';
    // Stops before any writer runs, so an existing output file is not replaced by an empty show.
    if (report.added == 0)
        return context.fail("make: no picture could be added; " + output.string() +
                            " was not written");
    // Clears the flag on every slide, whatever adding the files set it to. It has to come before
    // the writers below, which take the presentation as it is then. With neither --jpeg nor
    // --compressed, the flags stay as AddSlidesFromFiles left them.
    if (args->has("compressed"))
        for (int i = 0; i < presentation.count(); ++i)
            presentation.slide(i).saveAsJpeg = 0;

    // The web and export branches both return, so saving as a presentation file is what remains
    // for names that neither of them claims.
    if (isWebShowName(output)) {
        const WebShowOptions web{settings->background, settings->duration};
        if (Status written = WriteWebShow(presentation, output, web); !written)
            return context.fail(written.error().message);
        return report.skipped.empty() ? ExitSuccess : ExitSkipped;
    }
    if (const auto kind = showExportKindOf(output)) {
        // The duration given for the slides is passed on as the show's own setting as well. Labels
        // are on unless --no-labels turns them off.
        const ShowExportOptions exported{settings->background, settings->duration,
                                         !args->has("no-labels")};
        if (Status written = WriteShowExport(presentation, output, *kind, exported); !written)
            return context.fail(written.error().message);
        return report.skipped.empty() ? ExitSuccess : ExitSkipped;
    }
    SaveOptions options;
    // The player's path is built from the context's program folder rather than searched for on
    // PATH.
    options.playerPath = context.programFolder / "parvello-play";
    if (Status saved = SavePresentationFile(presentation, output, options); !saved)
        return context.fail(saved.error().message);
    // With three pictures of which one is skipped, the file is still written with two slides and
    // the result is ExitSkipped.
    return report.skipped.empty() ? ExitSuccess : ExitSkipped;
}

} // namespace parvello::tool
