/*
 * Finds the Exif block of a JPEG, reads its orientation and rewrites it for a picture already
 * turned upright. jpegExif and readJpegExif make the same walk over the segments, one in memory
 * and one through a stream, and return the content with its prefix. exifOrientation and
 * exifForUprightPicture copy such content and work on the copy through TiffTags, whose offsets
 * count from the byte after the prefix. Lookups that fail give an empty optional, and the callers
 * fall back to an empty block, the upright orientation or an entry left alone.
 */
#include "imaging/codecs/exif.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace parvello {

namespace {

constexpr std::uint8_t Prefix[ExifPrefixSize] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint8_t App1 = 0xE1;
// Segments a JPEG may have before its picture data; more means a damaged or hostile file.
constexpr int MaxSegments = 4096;

constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ExifIfdTag = 0x8769;
constexpr std::uint16_t PixelWidthTag = 0xA002;
constexpr std::uint16_t PixelHeightTag = 0xA003;
constexpr std::uint16_t ShortType = 3;
constexpr std::uint16_t LongType = 4;
constexpr std::size_t EntrySize = 12;

// Markers that stand alone, without a length.
bool standsAlone(std::uint8_t marker) {
    // No length follows these; taking the next bytes for one would throw the walk off the segment
    // borders.
    return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The TIFF structure inside the Exif content, read and changed in place.
class TiffTags {
public:
    // The byte order has to be set before word(2) is read: a big-endian 42, stored as 00 2A, would
    // come out as 10752 in little-endian order. Eight bytes cover the whole header, so firstIfd()
    // has a value whenever valid() is true.
    explicit TiffTags(std::span<std::uint8_t> tiff) : m_tiff(tiff) {
        if (tiff.size() >= 8 && tiff[0] == 'I' && tiff[1] == 'I' && word(2) == 42)
            m_valid = true;
        else if (tiff.size() >= 8 && tiff[0] == 'M' && tiff[1] == 'M') {
            m_little = false;
            m_valid = word(2) == 42;
        }
    }

    bool valid() const { return m_valid; }
    std::optional<std::uint32_t> firstIfd() const { return dword(4); }

    // The offset of the tag's entry in the folder (IFD) at `ifd`.
    std::optional<std::size_t> entry(std::uint32_t ifd, std::uint16_t tag) const {
        const auto count = word(ifd);
        if (!count || !fits(ifd + 2, std::size_t{*count} * EntrySize))
            return std::nullopt;
        for (std::size_t i = 0; i < *count; ++i) {
            const std::size_t at = ifd + 2 + i * EntrySize;
            if (word(at) == tag)
                return at;
        }
        return std::nullopt;
    }
    // The offset of the link from the folder at `ifd` to the next one.
    std::optional<std::size_t> nextLink(std::uint32_t ifd) const {
        const auto count = word(ifd);
        if (!count)
            return std::nullopt;
        // With two entries in a folder at 8, the link is at 8 + 2 + 24 = 34.
        const std::size_t at = ifd + 2 + std::size_t{*count} * EntrySize;
        return fits(at, 4) ? std::optional(at) : std::nullopt;
    }

    // A short fills the first two bytes of the four-byte value field in either byte order, so it
    // is read from the field's start. Other types give nothing.
    std::optional<std::uint32_t> value(std::size_t entry) const {
        const auto type = word(entry + 2);
        if (type == ShortType)
            return word(entry + 8);
        if (type == LongType)
            return dword(entry + 8);
        return std::nullopt;
    }
    // Keeps the entry's type, so nothing in the block moves; a value above 65535 leaves a short
    // entry unchanged.
    void setValue(std::size_t entry, std::uint32_t value) {
        const auto type = word(entry + 2);
        if (type == ShortType && value <= 0xFFFF)
            put(entry + 8, value, 2);
        else if (type == LongType)
            put(entry + 8, value, 4);
    }
    void setLink(std::size_t at, std::uint32_t value) { put(at, value, 4); }

private:
    bool fits(std::size_t at, std::size_t size) const {
        // Subtracting instead of adding keeps a huge offset from wrapping round and seeming to
        // fit.
        return at <= m_tiff.size() && size <= m_tiff.size() - at;
    }
    std::optional<std::uint32_t> read(std::size_t at, int size) const {
        if (!fits(at, static_cast<std::size_t>(size)))
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            // Bytes are taken from the most significant down: the little-endian pair 2A 00 is read
            // as 00, then 2A, giving 42.
            const std::uint8_t byte =
                m_tiff[at + static_cast<std::size_t>(m_little ? size - 1 - i : i)];
            value = value << 8 | byte;
        }
        return value;
    }
    std::optional<std::uint32_t> word(std::size_t at) const { return read(at, 2); }
    std::optional<std::uint32_t> dword(std::size_t at) const { return read(at, 4); }
    void put(std::size_t at, std::uint32_t value, int size) {
        if (!fits(at, static_cast<std::size_t>(size)))
            return;
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (m_little ? i : size - 1 - i);
            m_tiff[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
        }
    }

    // A view: the buffer must outlive this object, and put() changes the caller's bytes.
    std::span<std::uint8_t> m_tiff;
    bool m_little = true;
    bool m_valid = false;
};

} // namespace

bool isExifSegment(ByteView content) {
    return content.size() >= ExifPrefixSize &&
           std::equal(Prefix, Prefix + ExifPrefixSize, content.begin());
}

Bytes jpegExif(ByteView jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return {};
    std::size_t at = 2;
    // Four bytes hold a marker and its length. Fill bytes and lone markers count towards the limit
    // too.
    for (int segments = 0; segments < MaxSegments && at + 4 <= jpeg.size(); ++segments) {
        if (jpeg[at] != 0xFF)
            return {};
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF || standsAlone(marker)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return {};
        // The length counts its own two bytes but not the marker: 34 means 32 bytes of content,
        // with the next segment 36 bytes after this marker. Below 2, the subtraction for the
        // content size would wrap.
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            return {};
        const ByteView content = jpeg.subspan(at + 4, length - 2);
        if (marker == App1 && isExifSegment(content))
            return Bytes(content.begin(), content.end());
        at += 2 + length;
    }
    return {};
}

Bytes readJpegExif(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint8_t start[2] = {};
    if (!in.read(reinterpret_cast<char*>(start), 2) || start[0] != 0xFF || start[1] != 0xD8)
        return {};
    for (int segments = 0; segments < MaxSegments; ++segments) {
        std::uint8_t marker[2] = {};
        if (!in.read(reinterpret_cast<char*>(marker), 2) || marker[0] != 0xFF)
            return {};
        if (marker[1] == 0xFF) {
            // The second 0xFF may begin the real marker, so it is put back to be read as the first
            // of a pair.
            in.seekg(-1, std::ios::cur);
            continue;
        }
        if (standsAlone(marker[1]))
            continue;
        if (marker[1] == 0xDA || marker[1] == 0xD9)
            return {};
        std::uint8_t size[2] = {};
        if (!in.read(reinterpret_cast<char*>(size), 2))
            return {};
        const int length = size[0] << 8 | size[1];
        if (length < 2)
            return {};
        if (marker[1] != App1) {
            // Seeking past the end goes unnoticed here; the read in the next round fails instead.
            in.seekg(length - 2, std::ios::cur);
            continue;
        }
        Bytes content(static_cast<std::size_t>(length - 2));
        if (!in.read(reinterpret_cast<char*>(content.data()),
                     static_cast<std::streamsize>(content.size())))
            return {};
        if (isExifSegment(content))
            return content;
    }
    return {};
}

Orientation exifOrientation(ByteView exif) {
    if (!isExifSegment(exif))
        return Orientation::TopLeft;
    Bytes copy(exif.begin() + ExifPrefixSize, exif.end());
    const TiffTags tags{std::span<std::uint8_t>(copy)};
    const auto ifd = tags.valid() ? tags.firstIfd() : std::nullopt;
    const auto entry = ifd ? tags.entry(*ifd, OrientationTag) : std::nullopt;
    const auto value = entry ? tags.value(*entry) : std::nullopt;
    // A missing folder, tag or value ends up as 1, the tag's value for upright.
    return orientationFromTag(value ? static_cast<int>(*value) : 1);
}

Bytes exifForUprightPicture(ByteView exif, int width, int height) {
    if (!isExifSegment(exif))
        return {};
    Bytes content(exif.begin(), exif.end());
    TiffTags tags{std::span<std::uint8_t>(content).subspan(ExifPrefixSize)};
    const auto ifd = tags.valid() ? tags.firstIfd() : std::nullopt;
    // Finding the link also proves that the first folder's table lies inside the block; without
    // that the whole block is dropped.
    const auto link = ifd ? tags.nextLink(*ifd) : std::nullopt;
    if (!link)
        return {};
    if (const auto entry = tags.entry(*ifd, OrientationTag))
        tags.setValue(*entry, static_cast<std::uint32_t>(Orientation::TopLeft));
    // The thumbnail lives in the second folder; it shows the photo as it was taken.
    tags.setLink(*link, 0);
    // The pixel size sits in a folder of its own, reached through an offset in the first. Where
    // the folder or a tag is missing, nothing is added.
    const auto exifIfdEntry = tags.entry(*ifd, ExifIfdTag);
    if (const auto exifIfd = exifIfdEntry ? tags.value(*exifIfdEntry) : std::nullopt) {
        if (const auto entry = tags.entry(*exifIfd, PixelWidthTag))
            tags.setValue(*entry, static_cast<std::uint32_t>(width));
        if (const auto entry = tags.entry(*exifIfd, PixelHeightTag))
            tags.setValue(*entry, static_cast<std::uint32_t>(height));
    }
    return content;
}

} // namespace parvello
