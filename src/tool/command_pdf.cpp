// parvello-tool pdf: a presentation's PDF brochure, as the designer saves one.

#include "imaging/output_file_check.h"
#include "output/pdf_brochure.h"
#include "presentation/ordered_work.h"
#include "presentation/presentation_reader.h"
#include "tool/arguments.h"
#include "tool/commands.h"

#include <array>
#include <vector>

namespace parvello::tool {

namespace {

constexpr std::array kOptions = {OptionSpec{"columns", true}, OptionSpec{"rows", true},
                                 OptionSpec{"proportional", false}};

// The designer's Columns and Rows spin boxes go from 1 to 100.
constexpr long long MaxGridCount = 100;

Result<BrochureOptions> optionsFrom(const Arguments& args) {
    BrochureOptions options;
    for (auto [name, value] : {std::pair{"columns", &options.columns}, {"rows", &options.rows}}) {
        if (const auto text = args.value(name)) {
            auto count = parseInteger(*text, name, 1, MaxGridCount);
            if (!count)
                return count.error();
            *value = *count;
        }
    }
    options.scaling =
        args.has("proportional") ? SlideScaling::Proportional : SlideScaling::FitToCell;
    return options;
}

} // namespace

int runPdf(std::span<const std::string> argList, const Context& context) {
    auto args = Arguments::parse(argList, kOptions);
    if (!args)
        return context.fail("pdf: " + args.error().message);
    if (args->positionals().size() != 2)
        return context.fail("pdf: needs a presentation file and the PDF file to write");
    auto options = optionsFrom(*args);
    if (!options)
        return context.fail("pdf: " + options.error().message);
    const std::string& file = args->positionals()[0];
    const std::filesystem::path out = args->positionals()[1];
    const std::filesystem::path inputs[] = {file};
    if (Status name = checkOutputFile(out, brochureOutputKind(), inputs); !name)
        return context.fail("pdf: " + name.error().message);
    if (auto grid = LayoutPageGrid(brochureGridInput(options->columns, options->rows)); !grid)
        return context.fail("pdf: " + grid.error().message);

    auto reader = PresentationReader::open(file);
    if (!reader)
        return context.fail(withFileName(file, reader.error().message));
    // Every reader goes by the size of the decoded picture, not by the one the record states,
    // so the grid is laid out from the sizes the pictures' headers declare.
    std::vector<trslide> slides = reader->index().slides;
    std::vector<BlockBuffers> buffers(DefaultSlideWorkers);
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const auto size = reader->readPictureSize(static_cast<int>(i), buffers.front());
        if (!size)
            return context.fail(withFileName(file, size.error().message));
        slides[i].width = size->width;
        slides[i].height = size->height;
    }
    const SlidePictureLoader load = [&](int worker, int index) -> Result<Picture> {
        auto picture = reader->readPicture(index, buffers[static_cast<std::size_t>(worker)]);
        if (!picture)
            return Error{withFileName(file, picture.error().message)};
        return picture;
    };
    // Failures while reading name the presentation; failures while writing name the PDF file.
    const Status written = WritePdfBrochure(slides, load, out, *options);
    if (!written)
        return context.fail(written.error().message);
    return ExitSuccess;
}

} // namespace parvello::tool
