/*
 * Converts slide records to and from their packed form field by field, with one table of offsets
 * for both directions, so neither the padding of trslide nor the machine's byte order reaches the
 * file.
 */
#include "presentation/presentation_layout.h"

namespace parvello::layout {

namespace {

// Field offsets inside the packed record.
constexpr std::size_t LabelSlot = 0;
constexpr std::size_t Left = 4;
constexpr std::size_t Top = 8;
// One byte only, so the 32-bit fields after it lie at odd offsets and go through putLe32() and
// getLe32(), which work bytewise.
constexpr std::size_t Centred = 12;
constexpr std::size_t Duration = 13;
constexpr std::size_t Width = 17;
constexpr std::size_t Height = 21;
constexpr std::size_t DataOffset = 25;
constexpr std::size_t DataSize = 29;
constexpr std::size_t SaveAsJpeg = 33;
// The last field is one byte at 33, which ends the record at 34.
static_assert(SaveAsJpeg + 1 == RecordSize);

} // namespace

void putRecord(std::uint8_t* out, const trslide& slide) {
    putLe32(out + LabelSlot, 0);
    putLe32(out + Left, slide.left);
    putLe32(out + Top, slide.top);
    out[Centred] = slide.centred;
    putLe32(out + Duration, slide.duration);
    putLe32(out + Width, slide.width);
    putLe32(out + Height, slide.height);
    putLe32(out + DataOffset, slide.dataOffset);
    putLe32(out + DataSize, slide.dataSize);
    out[SaveAsJpeg] = slide.saveAsJpeg;
}

trslide getRecord(const std::uint8_t* in) {
    trslide slide;
    slide.left = getLe32(in + Left);
    slide.top = getLe32(in + Top);
    slide.centred = in[Centred];
    slide.duration = getLe32(in + Duration);
    slide.width = getLe32(in + Width);
    slide.height = getLe32(in + Height);
    slide.dataOffset = getLe32(in + DataOffset);
    slide.dataSize = getLe32(in + DataSize);
    slide.saveAsJpeg = in[SaveAsJpeg];
    return slide;
}

} // namespace parvello::layout
