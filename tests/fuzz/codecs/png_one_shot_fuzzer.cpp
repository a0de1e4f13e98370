// The one-shot PNG decoder against libpng on every input: whatever it takes, libpng takes too
// and gives the same picture, whole and row by row. What it leaves to libpng needs no check
// here; the program then reads it with libpng (fuzz_png covers that).

#include "decode_fuzzer.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/png_one_shot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvello;
    DecodeOptions options;
    options.maxPixels = 1 << 22;
    const ByteView bytes(data, size);
    const std::optional<Picture> fast = codecs::decodePngOneShot(bytes, options);
    if (!fast)
        return 0;
    const Result<Picture> reference = codecs::decodePngWithLibpng(bytes, options);
    if (!reference || !(*fast == *reference) || fast->dpiX() != reference->dpiX() ||
        fast->dpiY() != reference->dpiY())
        __builtin_trap();

    fuzz::RowCollector collector;
    options.rows = &collector;
    const std::optional<Picture> streamed = codecs::decodePngOneShot(bytes, options);
    if (!streamed || !streamed->isNull() || collector.rows != reference->height() ||
        !(collector.picture == *reference))
        __builtin_trap();
    return 0;
}
