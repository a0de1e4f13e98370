// parvello-tool pdf: a presentation's PDF brochure, as the designer saves one.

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

    auto reader = PresentationReader::open(file);
    if (!reader)
        return context.fail(withFileName(file, reader.error().message));
    const std::vector<trslide>& slides = reader->index().slides;
    std::vector<BlockBuffers> buffers(DefaultSlideWorkers);
    const SlidePictureLoader load = [&](int worker, int index) -> Result<Picture> {
        auto picture = reader->readPicture(index, buffers[static_cast<std::size_t>(worker)]);
        if (!picture)
            return picture.error();
        // The grid is laid out from the records before any picture is read, so a record that
        // does not describe its picture would misplace it.
        const trslide& record = slides[static_cast<std::size_t>(index)];
        if (picture->width() != record.width || picture->height() != record.height)
            return Error{"the slide record says " + std::to_string(record.width) + " x " +
                         std::to_string(record.height) + " but the picture is " +
                         std::to_string(picture->width()) + " x " +
                         std::to_string(picture->height())};
        return picture;
    };
    const Status written = WritePdfBrochure(slides, load, out, *options);
    if (!written)
        return context.fail(withFileName(file, written.error().message));
    return ExitSuccess;
}

} // namespace parvello::tool
