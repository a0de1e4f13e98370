/*
 * Feeds arbitrary bytes to the TIFF decoder, whole and row by row.
 */
#include "decode_fuzzer.h"
#include "imaging/codecs/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return parvello::fuzz::decodeOnce(parvello::codecs::tiffCodec, data, size);
}
