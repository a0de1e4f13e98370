// Windows icons and cursors: a directory of pictures, each a bitmap with a transparency mask
// or a PNG file. We read the largest picture, the deepest of equal ones; transparent parts
// come out white.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/dib.h"

#include <string>

namespace parvello::codecs {

namespace {

constexpr std::uint16_t IconType = 1;
constexpr std::uint16_t CursorType = 2;
constexpr std::size_t DirectoryHeaderSize = 6;
constexpr std::size_t EntrySize = 16;

bool sniffDirectory(ByteView head, std::uint16_t type) {
    ByteReader reader(head);
    const std::uint16_t reserved = reader.le16();
    const std::uint16_t fileType = reader.le16();
    const std::uint16_t count = reader.le16();
    if (reader.failed() || reserved != 0 || fileType != type || count == 0)
        return false;
    // With the first entry at hand, its picture must lie after the directory.
    reader.skip(12);
    const std::uint32_t offset = reader.le32();
    return reader.failed() || offset >= DirectoryHeaderSize + EntrySize * count;
}

struct Entry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t depth = 0; // for cursors the hot spot's y; not a depth
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

bool better(const Entry& a, const Entry& b, bool cursor) {
    const std::uint64_t areaA = std::uint64_t{a.width} * a.height;
    const std::uint64_t areaB = std::uint64_t{b.width} * b.height;
    if (areaA != areaB)
        return areaA > areaB;
    return !cursor && a.depth > b.depth;
}

Result<Picture> decodeDirectory(ByteView data, std::uint16_t type, const DecodeOptions& options) {
    const char* what = type == IconType ? "icon" : "cursor";
    ByteReader reader(data);
    reader.le16();
    const std::uint16_t fileType = reader.le16();
    const std::uint16_t count = reader.le16();
    if (reader.failed())
        return Error{"the file is truncated"};
    if (fileType != type)
        return Error{type == IconType ? "the file is not an icon" : "the file is not a cursor"};
    if (count == 0)
        return Error{std::string("the ") + what + " file holds no picture"};

    Entry best;
    for (std::uint16_t i = 0; i < count; ++i) {
        Entry entry;
        const std::uint8_t width = reader.u8();
        const std::uint8_t height = reader.u8();
        entry.width = width == 0 ? 256 : width;
        entry.height = height == 0 ? 256 : height;
        reader.skip(4); // colour count, reserved, planes or hot spot x
        entry.depth = reader.le16();
        entry.size = reader.le32();
        entry.offset = reader.le32();
        if (reader.failed())
            return Error{"the file is truncated"};
        if (i == 0 || better(entry, best, type == CursorType))
            best = entry;
    }
    if (best.offset < DirectoryHeaderSize + EntrySize * count || best.size == 0)
        return Error{std::string("the ") + what + " directory is damaged"};
    if (best.offset > data.size() || best.size > data.size() - best.offset)
        return Error{"the file is truncated"};

    const ByteView picture = data.subspan(best.offset, best.size);
    // An icon always comes out whole, even when the picture inside could be given row by row.
    DecodeOptions whole = options;
    whole.rows = nullptr;
    if (pngCodec.sniff(picture))
        return pngCodec.decode(picture, whole);
    return decodeDib(picture, 0, DibKind::Icon, whole);
}

bool sniffIco(ByteView head) {
    return sniffDirectory(head, IconType);
}
bool sniffCur(ByteView head) {
    return sniffDirectory(head, CursorType);
}

Result<Picture> decodeIco(ByteView data, const DecodeOptions& options) {
    return decodeDirectory(data, IconType, options);
}
Result<Picture> decodeCur(ByteView data, const DecodeOptions& options) {
    return decodeDirectory(data, CursorType, options);
}

} // namespace

const Codec icoCodec{ImageFormat::Ico, "ICO", sniffIco, decodeIco, nullptr};
const Codec curCodec{ImageFormat::Cur, "CUR", sniffCur, decodeCur, nullptr};

} // namespace parvello::codecs
