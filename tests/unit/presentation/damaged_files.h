/*
 * Builds presentation files in memory for tests of the reading code. rawSlide encodes a picture
 * into a block, composePresentation lays out header, blocks, table and trailer, and positionsOf
 * reads the trailer back to find the places to damage. makeDamagedFiles either patches bytes in a
 * copy of one sound file or composes a new file around a bad block, while misleadingFiles alters
 * only stated sizes. Patches rely on the positions of the undamaged file, so those are worked out
 * before anything changes.
 */
#pragma once

// Hand-made presentation files: a small valid one composed byte by byte, and damaged variants
// of it, each with the words its error message must contain.

#include "imaging/codec.h"
#include "presentation/picture_block.h"
#include "presentation/presentation_layout.h"
#include "test_pictures.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvello::test {

// One slide before composing. The record's flag and the block's format are independent here, which
// lets a test make them disagree.
struct RawSlide {
    trslide record; // dataOffset and dataSize are filled in by the composer
    Bytes block;
    std::string labelBytes; // as stored
};

// A presentation file with the slides' blocks and table entries in order after `prefix`.
inline Bytes composePresentation(std::vector<RawSlide> slides, const Bytes& prefix = {}) {
    Bytes out = prefix;
    // Stored offsets count from the beginning of the whole file, so a prefix moves the header and
    // the blocks and is included in each offset.
    const auto start = static_cast<std::int32_t>(out.size());
    out.resize(out.size() + layout::HeaderSize);
    putLe32At(out, static_cast<std::size_t>(start), static_cast<std::int32_t>(slides.size()));
    for (RawSlide& slide : slides) {
        // The header keeps the largest width and height at +4 and +8. The resize above left them
        // 0, so the two valid slides give 40 x 30, and negative sizes leave 0.
        putLe32At(out, static_cast<std::size_t>(start) + 4,
                  std::max(le32At(out, static_cast<std::size_t>(start) + 4), slide.record.width));
        putLe32At(out, static_cast<std::size_t>(start) + 8,
                  std::max(le32At(out, static_cast<std::size_t>(start) + 8), slide.record.height));
        slide.record.dataOffset = static_cast<std::int32_t>(out.size());
        slide.record.dataSize = static_cast<std::int32_t>(slide.block.size());
        out.insert(out.end(), slide.block.begin(), slide.block.end());
    }
    // The table follows the last block, and by now the loop has put every block's offset and
    // length into its record.
    const auto table = static_cast<std::int32_t>(out.size());
    for (const RawSlide& slide : slides) {
        // Kept as an index because the label insert below may reallocate the buffer, which would
        // invalidate a pointer.
        const std::size_t at = out.size();
        out.resize(at + layout::MinEntrySize);
        layout::putRecord(out.data() + at, slide.record);
        putLe32At(out, at + layout::RecordSize, static_cast<std::int32_t>(slide.labelBytes.size()));
        out.insert(out.end(), slide.labelBytes.begin(), slide.labelBytes.end());
    }
    const std::size_t at = out.size();
    out.resize(at + layout::TrailerSize);
    putLe32At(out, at, start);
    putLe32At(out, at + 4, table);
    std::copy(layout::Magic.begin(), layout::Magic.end(),
              out.begin() + static_cast<std::ptrdiff_t>(at + 8));
    return out;
}

inline RawSlide rawSlide(const Picture& picture, BlockFormat format, std::string label) {
    RawSlide slide;
    slide.record.width = picture.width();
    slide.record.height = picture.height();
    // The flag must match the block's format; a mismatch is itself one of the damaged variants.
    slide.record.saveAsJpeg = format == BlockFormat::Jpeg ? 1 : 0;
    EXPECT_TRUE(encodePictureBlock(picture, format, slide.block).ok());
    slide.labelBytes = std::move(label);
    return slide;
}

// Two slides: a JPEG one labelled "A" and a compressed one labelled "B".
inline std::vector<RawSlide> validSlides() {
    return {rawSlide(photoLike(40, 30), BlockFormat::Jpeg, "A"),
            rawSlide(fewColours(30, 20), BlockFormat::CompressedBmp, "B")};
}

// Positions inside a composed file of validSlides().
struct Positions {
    std::size_t start, table, end;
    // Entries vary in length with their labels, so this walks from the table start. With the
    // one-byte label "A", entry 1 begins MinEntrySize + 1 bytes after entry 0. The file passed in
    // must still have sound label lengths.
    std::size_t entry(int slide, const Bytes& file) const {
        std::size_t at = table;
        for (int i = 0; i < slide; ++i)
            at += layout::MinEntrySize +
                  static_cast<std::size_t>(le32At(file, at + layout::RecordSize));
        return at;
    }
};

// Expects a complete trailer of 14 bytes: start, table position, then the magic.
inline Positions positionsOf(const Bytes& file) {
    return {static_cast<std::size_t>(le32At(file, file.size() - 14)),
            static_cast<std::size_t>(le32At(file, file.size() - 10)), file.size()};
}

// Byte offsets from the start of a table entry. The offset and length take four bytes each, the
// flag one.
constexpr std::size_t DataOffsetField = 25;
constexpr std::size_t DataSizeField = 29;
constexpr std::size_t FlagField = 33;

// A BMP file header for a 10 x 10 24-bit picture followed by far more pixel bytes than it needs,
// compressed: a small block that inflates to many megabytes.
inline Bytes zlibBomb() {
    Bytes bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Pixel data begins at 54, after a 14-byte file header and a 40-byte info header. Ten pixels
    // of 3 bytes, padded to 32 per row, need 320 bytes, so the header accounts for 374 bytes out
    // of 16 MiB.
    putLe32At(bmp, 10, 54);
    putLe32At(bmp, 14, 40);
    putLe32At(bmp, 18, 10);
    putLe32At(bmp, 22, 10);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp.resize(16 * 1024 * 1024, 0);
    Bytes block;
    EXPECT_TRUE(deflateBlock(bmp, block).ok());
    return block;
}

struct DamagedFile {
    std::string name;
    Bytes bytes;
    std::string message;    // a part of the error message
    bool indexFails = true; // false: the table is sound and only decoding the picture fails
};

inline std::vector<DamagedFile> makeDamagedFiles() {
    const Bytes valid = composePresentation(validSlides());
    const Positions at = positionsOf(valid);
    const std::size_t first = at.entry(0, valid);
    const std::size_t second = at.entry(1, valid);
    std::vector<DamagedFile> files;
    // Patches a fresh copy each time, so one change never reaches the next variant.
    auto variant = [&](std::string name, std::string message,
                       const std::function<void(Bytes&)>& change, bool indexFails = true) {
        Bytes bytes = valid;
        change(bytes);
        files.push_back({std::move(name), std::move(bytes), std::move(message), indexFails});
    };
    variant("wrong-magic", "The file isn't PVS", [](Bytes& b) { b.back() = 'X'; });
    variant("too-short", "The file isn't PVS", [](Bytes& b) {
        // Thirteen bytes, one fewer than the trailer needs, so a reader must check the length
        // before it looks back from the end.
        b.assign({0, 0, 0, 0, 0, 0, 0, 'K', 'V', 'T', 'R', 'S', 'L'});
    });
    variant("no-slides", "The file is empty", [&](Bytes& b) { putLe32At(b, at.start, 0); });
    variant("negative-count", "slide count", [&](Bytes& b) { putLe32At(b, at.start, -3); });
    // The largest 32-bit count: multiplied by an entry size it would overflow 32-bit arithmetic,
    // so it has to be rejected by comparison with the room available.
    variant("huge-count", "slide count", [&](Bytes& b) { putLe32At(b, at.start, 0x7FFFFFFF); });
    variant("start-past-end", "start",
            [&](Bytes& b) { putLe32At(b, at.end - 14, static_cast<std::int32_t>(at.end)); });
    variant("negative-start", "start", [&](Bytes& b) { putLe32At(b, at.end - 14, -12); });
    variant("table-past-end", "slide table",
            [&](Bytes& b) { putLe32At(b, at.end - 10, static_cast<std::int32_t>(at.end + 5)); });
    variant("block-past-end", "picture block", [&](Bytes& b) {
        putLe32At(b, second + DataOffsetField, static_cast<std::int32_t>(at.end + 100));
    });
    variant("negative-block-length", "negative length",
            [&](Bytes& b) { putLe32At(b, first + DataSizeField, -1); });
    // The offset stays valid, but the length becomes that of the whole file, so the block runs
    // across the table.
    variant("block-into-table", "picture block", [&](Bytes& b) {
        putLe32At(b, second + DataSizeField, static_cast<std::int32_t>(at.end));
    });
    variant("label-past-table", "label length",
            [&](Bytes& b) { putLe32At(b, second + layout::RecordSize, 1000000); });
    // Overwrites the opening bytes of the first block, which is flagged as JPEG; hence the JPEG
    // message. Like the two flag variants below, it is expected to fail at the index stage, before
    // a picture is decoded.
    variant("block-not-jpeg-nor-zlib", "not a JPEG picture", [&](Bytes& b) {
        std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at.start + layout::HeaderSize), 8, 'G');
    });
    variant("jpeg-marked-compressed", "not a zlib stream",
            [&](Bytes& b) { b[first + FlagField] = 0; });
    variant("zlib-marked-jpeg", "not a JPEG picture", [&](Bytes& b) { b[second + FlagField] = 1; });

    // Replaces the compressed block of the second slide and composes again, so offsets and lengths
    // fit the new block and only decoding can fail.
    auto composed = [&](std::string name, std::string message, Bytes block) {
        std::vector<RawSlide> slides = validSlides();
        slides[1].block = std::move(block);
        files.push_back(
            {std::move(name), composePresentation(std::move(slides)), std::move(message), false});
    };
    composed("zlib-bomb", "larger than its BMP header allows", zlibBomb());
    {
        Bytes cut = validSlides()[1].block;
        cut.resize(cut.size() / 2);
        composed("zlib-cut-short", "cut short", std::move(cut));
    }
    {
        // The start of a PNG file where the BMP should be.
        const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H',
                           'D',  'R', 0,   0,   0,    8,    0,    0,    0, 8, 8, 2,  0,   0,
                           0,    0,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0,  0,   0,
                           0,    0,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0,  0,   0};
        // The PNG bytes number 56, more than the 54 of a BMP header, so it is the signature that
        // gives them away and not a lack of data.
        Bytes block;
        EXPECT_TRUE(deflateBlock(png, block).ok());
        composed("zlib-holds-png", "does not hold a BMP", std::move(block));
    }
    {
        // Damages the first slide, which composed cannot do. The expected message counts slides
        // from 1.
        Bytes jpeg = validSlides()[0].block;
        jpeg.resize(jpeg.size() / 3);
        std::vector<RawSlide> slides = validSlides();
        slides[0].block = std::move(jpeg);
        files.push_back(
            {"jpeg-cut-short", composePresentation(std::move(slides)), "slide 1", false});
    }
    return files;
}

// Sound files whose records or header state sizes their pictures do not have. Every reader takes
// the size of the decoded picture, so these open everywhere: the pictures are 40 x 30 and 30 x 20.
struct MisleadingFile {
    std::string name;
    Bytes bytes;
};

inline std::vector<MisleadingFile> misleadingFiles() {
    // The composer derives the header maxima from these records, so the header is misleading as
    // well: 30000 x 20000 in the huge case.
    auto withRecords = [](std::string name, int width, int height) {
        std::vector<RawSlide> slides = validSlides();
        for (RawSlide& slide : slides) {
            slide.record.width = width;
            slide.record.height = height;
        }
        return MisleadingFile{std::move(name), composePresentation(std::move(slides))};
    };
    std::vector<MisleadingFile> files = {withRecords("records-say-10-by-10", 10, 10),
                                         withRecords("records-say-0-by-0", 0, 0),
                                         withRecords("records-say-negative", -640, -480),
                                         withRecords("records-say-huge", 30000, 20000)};
    // The reverse case: the records are right and only the header maxima, patched afterwards, are
    // too small.
    Bytes maxima = composePresentation(validSlides());
    const std::size_t start = positionsOf(maxima).start;
    putLe32At(maxima, start + 4, 1);
    putLe32At(maxima, start + 8, 1);
    files.push_back({"header-says-1-by-1", std::move(maxima)});
    return files;
}

inline const std::vector<DamagedFile>& damagedFiles() {
    // Built on the first call and kept until the program ends, so the 16 MiB block is compressed
    // once and references to the list stay valid.
    static const std::vector<DamagedFile> files = makeDamagedFiles();
    return files;
}

} // namespace parvello::test
