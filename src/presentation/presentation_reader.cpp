/*
 * Reads presentation files from a descriptor or from bytes in memory. Opening runs readIndex(),
 * which follows the trailer to the header and the slide table and checks positions and lengths
 * against the file; a reader is handed out only when that succeeds. The picture methods then fetch
 * a block by its checked offset and length and decode it as the record's flag says. They are
 * const, read by absolute position and work in buffers the caller supplies, so threads can share a
 * reader if each brings its own buffers.
 */
#include "presentation/presentation_reader.h"

#include "presentation/label_text.h"
#include "presentation/picture_block.h"
#include "presentation/presentation_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace parvello {

namespace {

// Messages number slides from 1, so index 0 becomes "slide 1".
std::string slideName(std::size_t index) {
    return "slide " + std::to_string(index + 1);
}

// Reads the slide table front to back in large pieces, never past its end.
template <typename ReadAt> class TableCursor {
public:
    TableCursor(ReadAt readAt, std::int64_t begin, std::int64_t end)
        : m_readAt(std::move(readAt)), m_position(begin), m_end(end) {}

    // What is left in the file plus what is buffered but not handed out. With a 100000-byte table
    // and 38 bytes taken, the first fill has read 65536, so 34464 + 65536 - 38 = 99962.
    std::int64_t remaining() const { return m_end - m_position + m_buffered - m_used; }

    // Delivers exactly `count` bytes, going from one buffered piece to the next as needed. After a
    // failure `out` may be partly written and the cursor has moved, so the caller has to give up.
    Status take(std::uint8_t* out, std::size_t count) {
        while (count > 0) {
            if (m_used == m_buffered) {
                if (Status filled = fill(count); !filled)
                    return filled;
            }
            const std::size_t n = std::min(count, m_buffered - m_used);
            std::memcpy(out, m_buffer.data() + m_used, n);
            m_used += n;
            out += n;
            count -= n;
        }
        return {};
    }

private:
    // Replaces the buffer's contents, so it may be called only when everything in it has been
    // used.
    Status fill(std::size_t wanted) {
        constexpr std::size_t Chunk = 64 * 1024;
        const auto left = static_cast<std::size_t>(m_end - m_position);
        // A request above 64 KiB is read in one go, and the end of the table caps every read: with
        // 1000 bytes left, a request for 38 reads 1000.
        const std::size_t n = std::min(left, std::max(wanted, Chunk));
        if (n == 0)
            return Error{"the slide table is cut short"};
        m_buffer.resize(n);
        if (Status read = m_readAt(m_position, m_buffer.data(), n); !read)
            return read;
        // Updated only after a successful read; until then the buffer still counts as used up.
        m_position += static_cast<std::int64_t>(n);
        m_buffered = n;
        m_used = 0;
        return {};
    }

    ReadAt m_readAt;
    // Where the next fill starts, already past the buffered bytes.
    std::int64_t m_position;
    std::int64_t m_end;
    Bytes m_buffer;
    std::size_t m_buffered = 0;
    std::size_t m_used = 0;
};

} // namespace

Result<PresentationReader> PresentationReader::open(const std::filesystem::path& path) {
    return open(path, path.string());
}

Result<PresentationReader> PresentationReader::open(const std::filesystem::path& path,
                                                    std::string name) {
    PresentationReader reader;
    reader.m_name = std::move(name);
    // Held by the reader from the start, so its destructor closes the descriptor on every early
    // return below.
    reader.m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (reader.m_fd < 0 || ::fstat(reader.m_fd, &info) != 0)
        return Error{"Cannot open file " + reader.m_name + ": " + std::strerror(errno)};
    // Opening a directory read-only succeeds, so it has to be refused here.
    if (S_ISDIR(info.st_mode))
        return Error{"Cannot open file " + reader.m_name + ": " + std::strerror(EISDIR)};
    reader.m_size = info.st_size;
    if (Status read = reader.readIndex(); !read)
        return read.error();
    return reader;
}

// The bytes are viewed, not copied, and must outlive the reader. No descriptor is opened, which is
// how readAt() knows to read from memory.
Result<PresentationReader> PresentationReader::fromBytes(ByteView data, std::string name) {
    PresentationReader reader;
    reader.m_name = std::move(name);
    reader.m_memory = data;
    reader.m_size = static_cast<std::int64_t>(data.size());
    if (Status read = reader.readIndex(); !read)
        return read.error();
    return reader;
}

PresentationReader::~PresentationReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so only one of the two closes the descriptor.
PresentationReader::PresentationReader(PresentationReader&& other) noexcept
    : m_name(std::move(other.m_name)), m_fd(std::exchange(other.m_fd, -1)),
      m_memory(other.m_memory), m_size(other.m_size), m_index(std::move(other.m_index)) {}

PresentationReader& PresentationReader::operator=(PresentationReader&& other) noexcept {
    // Assigning a reader to itself would otherwise close the very descriptor it is to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_name = std::move(other.m_name);
        m_fd = std::exchange(other.m_fd, -1);
        m_memory = other.m_memory;
        m_size = other.m_size;
        m_index = std::move(other.m_index);
    }
    return *this;
}

Error PresentationReader::damaged(const std::string& problem) const {
    return Error{"The file " + m_name + " is damaged: " + problem};
}

// Reads exactly `count` bytes or fails; a short read is never reported as success.
Status PresentationReader::readAt(std::int64_t position, std::uint8_t* out,
                                  std::size_t count) const {
    // Negative positions are ruled out before the cast to unsigned. In a 100-byte file, 5 bytes at
    // 95 pass and 10 bytes at 95 fail.
    if (position < 0 ||
        static_cast<std::uint64_t>(position) + count > static_cast<std::uint64_t>(m_size))
        return damaged("it ends before the data it names");
    if (m_fd < 0) {
        std::memcpy(out, m_memory.data() + position, count);
        return {};
    }
    // pread() may return fewer bytes than asked for, hence the loop. It leaves the descriptor's
    // own offset alone, so parallel reads do not disturb each other.
    while (count > 0) {
        const ssize_t n = ::pread(m_fd, out, count, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Error{"Cannot read file " + m_name + ": " + std::strerror(errno)};
        // The file has shrunk since its size was taken; without this test the loop would not end.
        if (n == 0)
            return damaged("it ends before the data it names");
        out += n;
        count -= static_cast<std::size_t>(n);
        position += n;
    }
    return {};
}

// Works from the end of the file: the trailer gives the start and the table, the start leads to
// the header, and the header gives the count. Each value is checked before it serves as a position
// or a size. A failure can leave m_index half filled, which is harmless because open() and
// fromBytes() then drop the reader.
Status PresentationReader::readIndex() {
    if (m_size < static_cast<std::int64_t>(layout::TrailerSize))
        return Error{NotPresentationMessage};
    std::uint8_t trailer[layout::TrailerSize];
    const std::int64_t dataEnd = m_size - static_cast<std::int64_t>(layout::TrailerSize);
    if (Status read = readAt(dataEnd, trailer, sizeof trailer); !read)
        return read;
    // The magic follows two 4-byte positions, hence the 8. Without it this is some other kind of
    // file, so the message does not speak of damage.
    if (std::memcmp(trailer + 8, layout::Magic.data(), layout::Magic.size()) != 0)
        return Error{NotPresentationMessage};

    PresentationIndex& index = m_index;
    index.start = layout::getLe32(trailer);
    index.table = layout::getLe32(trailer + 4);
    // Added in 64 bits, so a start close to the 32-bit limit cannot wrap round and pass the check.
    const std::int64_t blocksBegin = index.start + static_cast<std::int64_t>(layout::HeaderSize);
    if (index.start < 0 || blocksBegin > dataEnd)
        return damaged("the presentation's start (" + std::to_string(index.start) +
                       ") lies outside the file");

    std::uint8_t header[layout::HeaderSize];
    if (Status read = readAt(index.start, header, sizeof header); !read)
        return read;
    const std::int32_t count = layout::getLe32(header);
    index.maxWidth = layout::getLe32(header + 4);
    index.maxHeight = layout::getLe32(header + 8);
    if (count == 0)
        return Error{EmptyPresentationMessage};
    if (count < 0)
        return damaged("the slide count (" + std::to_string(count) + ") is negative");
    if (index.table < blocksBegin)
        return damaged("the slide table's position (" + std::to_string(index.table) +
                       ") lies before the presentation's pictures");
    if (index.table > dataEnd)
        return damaged("the slide table's position (" + std::to_string(index.table) +
                       ") lies outside the file");
    // Every entry takes at least its record and label length, so the count is bounded by the
    // table's size before anything is allocated for it.
    const std::int64_t tableSize = dataEnd - index.table;
    // An entry takes at least 38 bytes, so a 100-byte table holds at most 100 / 38 = 2 slides and
    // a count of 3 is refused.
    if (count > tableSize / static_cast<std::int64_t>(layout::MinEntrySize))
        return damaged("the slide count (" + std::to_string(count) +
                       ") does not fit in the slide table");
    index.count = count;

    // Ends at dataEnd, so the trailer is never taken for table data.
    TableCursor cursor([this](std::int64_t position, std::uint8_t* out,
                              std::size_t n) { return readAt(position, out, n); },
                       index.table, dataEnd);
    index.slides.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        std::uint8_t entry[layout::MinEntrySize];
        if (Status read = cursor.take(entry, sizeof entry); !read)
            return damaged(slideName(i) + ": " + read.error().message);
        trslide slide = layout::getRecord(entry);
        const std::int32_t labelLength = layout::getLe32(entry + layout::RecordSize);
        // Checked before the string is made, so a wrong length cannot ask for up to 2 GB of
        // memory.
        if (labelLength > cursor.remaining())
            return damaged(slideName(i) + "'s label length (" + std::to_string(labelLength) +
                           ") runs past the end of the slide table");
        if (labelLength > 0) {
            std::string label(static_cast<std::size_t>(labelLength), '\0');
            if (Status read =
                    cursor.take(reinterpret_cast<std::uint8_t*>(label.data()), label.size());
                !read)
                return damaged(slideName(i) + ": " + read.error().message);
            slide.label = labelFromFile(label);
        }
        // Summed in 64 bits: an offset and a size of 2000000000 each would overflow 32 bits. A
        // negative size is refused before this end is used.
        const std::int64_t blockEnd = std::int64_t{slide.dataOffset} + slide.dataSize;
        if (slide.dataSize < 0)
            return damaged(slideName(i) + "'s picture block has a negative length (" +
                           std::to_string(slide.dataSize) + ")");
        // Blocks have to lie between the header and the table, but their order and any overlap are
        // not checked.
        if (slide.dataOffset < blocksBegin || blockEnd > index.table)
            return damaged(slideName(i) + "'s picture block (" + std::to_string(slide.dataSize) +
                           " bytes at " + std::to_string(slide.dataOffset) +
                           ") lies outside the file's picture data");
        index.slides.push_back(std::move(slide));
    }

    // A block that does not even begin as its flag says is damage the table can show at once.
    for (std::size_t i = 0; i < index.slides.size(); ++i) {
        const trslide& slide = index.slides[i];
        std::uint8_t head[BlockSignatureSize] = {};
        // A block shorter than a signature yields only the bytes it has, and the view passed on is
        // just as short, so the zeros behind them are not judged.
        const std::size_t size =
            std::min(BlockSignatureSize, static_cast<std::size_t>(slide.dataSize));
        if (Status read = readAt(slide.dataOffset, head, size); !read)
            return read;
        const BlockFormat format =
            slide.saveAsJpeg ? BlockFormat::Jpeg : BlockFormat::CompressedBmp;
        if (Status sound = checkBlockSignature(ByteView(head, size), format); !sound)
            return damaged(slideName(i) + ": " + sound.error().message);
    }
    return {};
}

// The length was found non-negative and in range when the index was built, so the cast holds. An
// index outside the slide list throws from at().
Status PresentationReader::readBlock(int slide, Bytes& out) const {
    const trslide& record = m_index.slides.at(static_cast<std::size_t>(slide));
    out.resize(static_cast<std::size_t>(record.dataSize));
    return readAt(record.dataOffset, out.data(), out.size());
}

// Both buffers are overwritten, so one BlockBuffers serves one call at a time; passing it again
// saves allocations.
Result<Picture> PresentationReader::readPicture(int slide, BlockBuffers& buffers,
                                                const DecodeOptions& options) const {
    if (Status read = readBlock(slide, buffers.block); !read)
        return read.error();
    const trslide& record = m_index.slides.at(static_cast<std::size_t>(slide));
    // Older files may hold any non-zero byte for "true".
    const BlockFormat format = record.saveAsJpeg ? BlockFormat::Jpeg : BlockFormat::CompressedBmp;
    auto picture = decodePictureBlock(buffers.block, format, buffers.inflated, options);
    // The decoder knows neither file nor slide, so both are added here. Read errors above already
    // name the file.
    if (!picture)
        return damaged(slideName(static_cast<std::size_t>(slide)) +
                       "'s picture cannot be read: " + picture.error().message);
    return picture;
}

// Takes the size from the picture data instead of the record's width and height, and reads the
// whole block to do so.
Result<FrameSize> PresentationReader::readPictureSize(int slide, BlockBuffers& buffers) const {
    if (Status read = readBlock(slide, buffers.block); !read)
        return read.error();
    const trslide& record = m_index.slides.at(static_cast<std::size_t>(slide));
    const BlockFormat format = record.saveAsJpeg ? BlockFormat::Jpeg : BlockFormat::CompressedBmp;
    auto size = pictureBlockSize(buffers.block, format);
    if (!size)
        return damaged(slideName(static_cast<std::size_t>(slide)) +
                       "'s picture cannot be read: " + size.error().message);
    return size;
}

// A JPEG block is loaded whole into `buffers.block` and then decoded in rows. A compressed BMP is
// fetched piece by piece while it is decoded, so `buffers` stays unused and the block is never
// held complete here.
Result<bool> PresentationReader::readPictureRows(int slide, BlockBuffers& buffers,
                                                 const DecodeOptions& options,
                                                 PlacedRowReceiver& rows) const {
    const trslide& record = m_index.slides.at(static_cast<std::size_t>(slide));
    Result<bool> decoded = false;
    if (record.saveAsJpeg) {
        if (Status read = readBlock(slide, buffers.block); !read)
            return read.error();
        // The error goes into `decoded` instead of being returned, so that the shared check at the
        // end adds the file and slide to it.
        if (Status signature = checkBlockSignature(buffers.block, BlockFormat::Jpeg); !signature)
            decoded = signature.error();
        else
            decoded = decodeJpegInRows(buffers.block, options, rows);
    } else {
        // The decoder counts offsets from the start of the block; adding dataOffset turns them
        // into file positions.
        const auto readStored = [&](std::size_t offset, std::uint8_t* out, std::size_t count) {
            return readAt(record.dataOffset + static_cast<std::int64_t>(offset), out, count);
        };
        decoded = decodeCompressedBmpInStoredOrder(static_cast<std::size_t>(record.dataSize),
                                                   readStored, options, rows);
    }
    if (!decoded)
        return damaged(slideName(static_cast<std::size_t>(slide)) +
                       "'s picture cannot be read: " + decoded.error().message);
    return decoded;
}

// Allocates fresh buffers on every call; for a run of slides the overload that takes buffers is
// cheaper.
Result<Picture> PresentationReader::readPicture(int slide, const DecodeOptions& options) const {
    BlockBuffers buffers;
    return readPicture(slide, buffers, options);
}

Result<PresentationIndex> ReadPresentationIndex(const std::filesystem::path& path) {
    auto reader = PresentationReader::open(path);
    if (!reader)
        return reader.error();
    // Copied into the result, because the reader and its descriptor end with this function.
    return reader->index();
}

// `name` takes the place of a path in error messages.
Result<PresentationIndex> ReadPresentationIndex(ByteView data, const std::string& name) {
    auto reader = PresentationReader::fromBytes(data, name);
    if (!reader)
        return reader.error();
    return reader->index();
}

} // namespace parvello
