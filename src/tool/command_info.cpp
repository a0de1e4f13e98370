// parvello-tool info: a presentation's header and slide records as the file stores them.

#include "presentation/presentation_reader.h"
#include "tool/arguments.h"
#include "tool/commands.h"
#include "tool/json_text.h"

#include <array>
#include <ostream>

namespace parvello::tool {

namespace {

// Declared without a value, so the parser refuses "--json=1".
constexpr std::array kOptions = {OptionSpec{"json", false}};

// Writes the whole index as one line of JSON. Labels go through jsonString, which supplies the
// quotes as well, so none are written around them here. The key names are what scripts reading the
// output rely on.
void printJson(std::ostream& out, const PresentationIndex& index) {
    out << "{\"count\": " << index.count << ", \"maxWidth\": " << index.maxWidth
        << ", \"maxHeight\": " << index.maxHeight << ", \"slides\": [";
    for (std::size_t i = 0; i < index.slides.size(); ++i) {
        const trslide& s = index.slides[i];
        // The separator goes before each slide but the first, so an empty table gives "[]". Slides
        // are numbered from 0 here, while the text form starts at 1. int{} makes the flags print
        // as numbers even if their type is a character type.
        out << (i ? ", " : "") << "{\"index\": " << i << ", \"label\": " << jsonString(s.label)
            << ", \"left\": " << s.left << ", \"top\": " << s.top
            << ", \"centred\": " << int{s.centred} << ", \"duration\": " << s.duration
            << ", \"width\": " << s.width << ", \"height\": " << s.height
            << ", \"dataOffset\": " << s.dataOffset << ", \"dataSize\": " << s.dataSize
            << ", \"saveAsJpeg\": " << int{s.saveAsJpeg} << '}';
    }
    out << "]}\n";
}

// The form for people also shows the file name and the positions of the presentation and its slide
// table, which the JSON leaves out. The label comes last on its line and is quoted by jsonString,
// so the fields before it stay easy to split.
void printText(std::ostream& out, const std::string& file, const PresentationIndex& index) {
    out << "File: " << file << '\n'
        << "Slides: " << index.count << '\n'
        << "Largest width: " << index.maxWidth << '\n'
        << "Largest height: " << index.maxHeight << '\n'
        << "Presentation start: " << index.start << '\n'
        << "Slide table: " << index.table << '\n';
    for (std::size_t i = 0; i < index.slides.size(); ++i) {
        const trslide& s = index.slides[i];
        out << "Slide " << i + 1 << ": left " << s.left << ", top " << s.top << ", centred "
            << int{s.centred} << ", duration " << s.duration << ", width " << s.width << ", height "
            << s.height << ", dataOffset " << s.dataOffset << ", dataSize " << s.dataSize
            << ", saveAsJpeg " << int{s.saveAsJpeg} << ", label " << jsonString(s.label) << '\n';
    }
}

} // namespace

int runInfo(std::span<const std::string> argList, const Context& context) {
    auto args = Arguments::parse(argList, kOptions);
    if (!args)
        return context.fail("info: " + args.error().message);
    if (args->positionals().size() != 1)
        return context.fail("info: needs exactly one presentation file");
    const std::string& file = args->positionals().front();
    auto index = ReadPresentationIndex(file);
    if (!index)
        return context.fail(withFileName(file, index.error().message));
    if (args->has("json"))
        printJson(context.out, *index);
    else
        printText(context.out, file, *index);
    // A buffered stream may report a failed write only when flushed. Without this, output to a
    // full disk could end with ExitSuccess.
    context.out.flush();
    return context.out ? ExitSuccess : context.fail("info: cannot write the output");
}

} // namespace parvello::tool
