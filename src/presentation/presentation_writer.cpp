/*
 * Writes a presentation to disk as an optional player program, a header, the picture blocks, the
 * slide table and a trailer telling where the header and the table begin. Workers load and encode
 * the pictures; a second callback takes the results in slide order, writes each block and notes
 * its position in a copy of the slide records. The table holds those positions, so it can only
 * follow the last block. Everything goes through an atomic writer, and the presentation's own
 * records take the new positions only once the commit has succeeded.
 */
#include "imaging/atomic_file_writer.h"
#include "imaging/codec.h"
#include "imaging/ops/colour_count.h"
#include "imaging/ops/colour_reduction.h"
#include "presentation/label_text.h"
#include "presentation/ordered_work.h"
#include "presentation/picture_block.h"
#include "presentation/presentation_file.h"
#include "presentation/presentation_layout.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace parvello {

namespace {

// Positions are stored as signed 32-bit numbers, so 2147483647 is the last that fits.
constexpr std::uint64_t MaxPosition = std::numeric_limits<std::int32_t>::max();
constexpr int PaletteColours = 256;

bool hasExeExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // tolower is undefined for negative values, hence the unsigned char parameter. "SHOW.EXE"
    // counts as self-running too.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".exe";
}

// Copies the player in pieces of 1 MiB to the front of the output. A read cut short by a signal is
// retried. Errors leave through the loop's end rather than by a return, so that the descriptor is
// closed on each path after the open.
Status copyPlayer(const std::filesystem::path& player, AtomicFileWriter& out) {
    const Error cannotOpen{"Cannot open file " + player.string()};
    const int fd = ::open(player.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return cannotOpen;
    Bytes buffer(1024 * 1024);
    Status status;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // A folder opens but does not read; it is no player either.
            status = errno == EISDIR ? Status(cannotOpen)
                                     : Status(Error{"Cannot read file " + player.string() + ": " +
                                                    std::strerror(errno)});
            break;
        }
        if (n == 0)
            break;
        if (status = out.write(ByteView(buffer.data(), static_cast<std::size_t>(n))); !status)
            break;
    }
    ::close(fd);
    return status;
}

// A slide's block, and its picture when making the block reduced its colours.
struct EncodedSlide {
    Bytes block;
    std::optional<Picture> reduced;
};

// Takes the picture by value because reducing its colours changes it. Only a compressed, non-mono
// picture of more than 256 colours is reduced: one with exactly 256 keeps its pixels, one with 257
// is dithered down.
Result<EncodedSlide> encodeSlide(Picture picture, BlockFormat format) {
    EncodedSlide encoded;
    if (format == BlockFormat::CompressedBmp && !picture.isMono() &&
        countColours(picture, PaletteColours) > PaletteColours) {
        if (Status reduced = reduceColours(picture, PaletteColours, Dithering::On); !reduced)
            return reduced.error();
        if (Status made = encodePictureBlock(picture, format, encoded.block); !made)
            return made.error();
        // Moved only after the block has been made from it.
        encoded.reduced = std::move(picture);
        return encoded;
    }
    if (Status made = encodePictureBlock(picture, format, encoded.block); !made)
        return made.error();
    return encoded;
}

Error tooLarge(const std::filesystem::path& path) {
    return Error{"Cannot write file " + path.string() +
                 ": the presentation would pass 2 GB, the most its positions can address"};
}

} // namespace

const OutputKind& presentationOutputKind() {
    static const OutputKind kind{
        "a presentation", ".pvs or .exe (or any name but a picture's, .pdf or .html)",
        [](std::string_view extension) {
            // The extension is glued to a dummy stem, so ".png" is looked up as "x.png".
            return extension != ".pdf" && extension != ".html" && extension != ".htm" &&
                   formatFromExtension(std::filesystem::path("x").concat(extension)) ==
                       ImageFormat::Unknown;
        }};
    return kind;
}

Status SavePresentationFile(Presentation& presentation, const std::filesystem::path& path,
                            const SaveOptions& options,
                            const std::function<void(int done, int total)>& progress) {
    // An empty presentation counts as success, and no file is created or replaced.
    if (presentation.isEmpty())
        return {};
    if (Status name = checkOutputFile(path, presentationOutputKind()); !name)
        return name;
    const bool selfRunning = hasExeExtension(path);
    auto created =
        AtomicFileWriter::create(path, selfRunning ? FileMode::Executable : FileMode::Regular);
    if (!created)
        return created.error();
    AtomicFileWriter& out = *created;
    if (selfRunning) {
        if (Status copied = copyPlayer(options.playerPath, out); !copied)
            return copied;
    }

    // 0 for a plain presentation, the player's length for a self-running one. Block and table
    // positions are counted from the start of the file, so they include the player.
    const std::uint64_t start = out.position();
    if (start + layout::HeaderSize > MaxPosition)
        return tooLarge(path);
    const int count = presentation.count();
    const SlideSize maxSize = presentation.maxSize();
    std::uint8_t header[layout::HeaderSize];
    layout::putLe32(header, count);
    layout::putLe32(header + 4, maxSize.width);
    layout::putLe32(header + 8, maxSize.height);
    if (Status written = out.write(header); !written)
        return written;

    // The blocks are made two at a time on worker threads. Only this thread changes the
    // presentation, and the store is read and written under one lock.
    std::vector<trslide> records = presentation.slides();
    // Held by the workers while they load a picture and by the writing callback while it puts a
    // reduced one back.
    std::mutex store;
    Status status;
    const int workers = std::min(count, DefaultSlideWorkers);
    runInOrder<EncodedSlide>(
        count, workers,
        [&](int, int index) -> Result<EncodedSlide> {
            Picture picture;
            {
                std::lock_guard lock(store);
                if (Status loaded = presentation.loadPicture(index, picture); !loaded)
                    return loaded.error();
            }
            const BlockFormat format = records[static_cast<std::size_t>(index)].saveAsJpeg
                                           ? BlockFormat::Jpeg
                                           : BlockFormat::CompressedBmp;
            // Encoding runs outside the lock, so workers hold each other up only while loading.
            auto encoded = encodeSlide(std::move(picture), format);
            if (!encoded)
                return Error{"Cannot save slide " + std::to_string(index + 1) + ": " +
                             encoded.error().message};
            return encoded;
        },
        [&](int index, Result<EncodedSlide>&& encoded) {
            if (!encoded) {
                status = encoded.error();
                return false;
            }
            trslide& record = records[static_cast<std::size_t>(index)];
            // The end of the block is checked, not just its start, so both casts below fit. A
            // block that ends exactly at 2147483647 is still accepted.
            const std::uint64_t offset = out.position();
            if (offset + encoded->block.size() > MaxPosition) {
                status = tooLarge(path);
                return false;
            }
            // Only the copied records change here. If the save fails later, the presentation's
            // records still describe the file they described before.
            record.dataOffset = static_cast<std::int32_t>(offset);
            record.dataSize = static_cast<std::int32_t>(encoded->block.size());
            if (status = out.write(encoded->block); !status)
                return false;
            // The presentation takes over the reduced picture, so that it holds the same colours
            // as the block just written.
            if (encoded->reduced) {
                std::lock_guard lock(store);
                if (status = presentation.replaceFullPicture(index, std::move(*encoded->reduced));
                    !status)
                    return false;
            }
            if (progress)
                progress(index + 1, count);
            return true;
        });
    // A callback that gives up leaves its reason in status. Returning here skips the commit.
    if (!status)
        return status;

    const std::uint64_t table = out.position();
    if (table > MaxPosition)
        return tooLarge(path);
    Bytes bytes;
    // An entry is the fixed record, the label's length as 32 bits and then the label's bytes
    // without a terminator. The length is that of the converted label, which may differ from the
    // label in memory. A label of 5 bytes makes an entry of MinEntrySize + 5.
    for (const trslide& record : records) {
        const std::string label = labelToFile(record.label);
        const std::size_t at = bytes.size();
        bytes.resize(at + layout::MinEntrySize + label.size());
        layout::putRecord(bytes.data() + at, record);
        layout::putLe32(bytes.data() + at + layout::RecordSize,
                        static_cast<std::int32_t>(label.size()));
        std::memcpy(bytes.data() + at + layout::MinEntrySize, label.data(), label.size());
    }
    // The trailer is the start, the table's position and the magic, at offsets 0, 4 and 8. It
    // shares the table's buffer, so one write ends the file.
    const std::size_t at = bytes.size();
    bytes.resize(at + layout::TrailerSize);
    layout::putLe32(bytes.data() + at, static_cast<std::int32_t>(start));
    layout::putLe32(bytes.data() + at + 4, static_cast<std::int32_t>(table));
    std::memcpy(bytes.data() + at + 8, layout::Magic.data(), layout::Magic.size());
    if (Status written = out.write(bytes); !written)
        return written;
    if (Status committed = out.commit(); !committed)
        return committed;

    // Past the commit nothing can fail, so the records and the file on disk change together.
    for (int i = 0; i < count; ++i) {
        presentation.slide(i).dataOffset = records[static_cast<std::size_t>(i)].dataOffset;
        presentation.slide(i).dataSize = records[static_cast<std::size_t>(i)].dataSize;
    }
    return {};
}

} // namespace parvello
