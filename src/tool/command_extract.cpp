// parvello-tool extract: every slide's picture as a PNG file.

#include "imaging/codec.h"
#include "imaging/output_file_check.h"
#include "presentation/ordered_work.h"
#include "presentation/presentation_reader.h"
#include "tool/arguments.h"
#include "tool/commands.h"

#include <cstdio>
#include <ostream>
#include <vector>

namespace parvello::tool {

namespace {

std::filesystem::path slideFile(const std::filesystem::path& folder, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "slide-%03d.png", index + 1);
    return folder / name;
}

} // namespace

int runExtract(std::span<const std::string> argList, const Context& context) {
    auto args = Arguments::parse(argList, {});
    if (!args)
        return context.fail("extract: " + args.error().message);
    if (args->positionals().size() != 2)
        return context.fail("extract: needs a presentation file and a folder");
    const std::string& file = args->positionals()[0];
    const std::filesystem::path folder = args->positionals()[1];

    auto reader = PresentationReader::open(file);
    if (!reader)
        return context.fail(withFileName(file, reader.error().message));
    // A slide's name may already be taken by a link to the presentation itself, or to a file of
    // another kind; both are refused before any picture is read.
    static constexpr std::string_view png[] = {".png"};
    const OutputKind slidePicture = outputKindOf("a slide picture", png);
    const std::filesystem::path inputs[] = {file};
    for (int slide = 0; slide < reader->index().count; ++slide)
        if (Status name = checkOutputFile(slideFile(folder, slide), slidePicture, inputs); !name)
            return context.fail("extract: " + name.error().message);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return context.fail("Cannot create folder " + folder.string() + ": " + ec.message());

    // Decoding and PNG encoding run on the workers; the files are written in slide order.
    std::vector<BlockBuffers> buffers(DefaultSlideWorkers);
    EncodeOptions palette;
    palette.pngPalette = true; // lossless, and compressed slides have at most 256 colours
    Status status;
    bool writeFailed = false;
    runInOrder<Bytes>(
        reader->index().count, DefaultSlideWorkers,
        [&](int worker, int slide) -> Result<Bytes> {
            auto picture = reader->readPicture(slide, buffers[static_cast<std::size_t>(worker)]);
            if (!picture)
                return picture.error();
            return encodePicture(*picture, ImageFormat::Png, palette);
        },
        [&](int slide, Result<Bytes>&& encoded) {
            if (!encoded) {
                status = encoded.error();
                return false;
            }
            status = writeFileAtomically(slideFile(folder, slide), *encoded);
            writeFailed = !status.ok();
            return status.ok();
        });
    // A write failure names the picture file; a read failure names the presentation.
    if (!status)
        return context.fail(writeFailed ? status.error().message
                                        : withFileName(file, status.error().message));
    return ExitSuccess;
}

} // namespace parvello::tool
