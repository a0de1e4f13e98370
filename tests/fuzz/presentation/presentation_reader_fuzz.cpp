// The presentation reader on arbitrary bytes: the index with its checks, then a full open that
// decodes every picture block and makes every thumbnail.

#include "presentation/presentation_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvello;
    // Larger inputs only repeat what small ones reach, slower.
    if (size > 256 * 1024)
        return 0;
    auto reader = PresentationReader::fromBytes(ByteView(data, size), "fuzz.pvs");
    if (!reader)
        return 0;
    DecodeOptions options;
    // A few header bytes can claim a picture of gigabytes; the decoders' own limit is tested
    // elsewhere, here it would only exhaust the fuzzer's memory.
    options.maxPixels = 4096 * 4096;
    AddSlideSettings thumbnails;
    auto opened = OpenPresentation(*reader, thumbnails, {}, options);
    if (opened) {
        // A sound file keeps its promises: one picture and one thumbnail per record.
        if (opened->count() != reader->index().count)
            __builtin_trap();
        for (int i = 0; i < opened->count(); ++i)
            if (opened->thumbnail(i).isNull())
                __builtin_trap();
    }
    return 0;
}
