#pragma once

// Reading presentation files and self-running presentations alike: the trailer at the end of the
// file names the start of the presentation and its slide table, and every position in it is
// absolute. Opening a reader reads and checks the whole table; pictures are read one at a time.

#include "imaging/codec.h"
#include "imaging/codecs/jpeg_frame_size.h"
#include "imaging/picture.h"
#include "imaging/result.h"
#include "presentation/slide.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace parvello {

// The messages of the two files that are not presentations to show.
inline constexpr const char* NotPresentationMessage = "The file isn't PVS";
inline constexpr const char* EmptyPresentationMessage = "The file is empty";

// What a presentation file says about itself, as stored (labels converted to UTF-8).
struct PresentationIndex {
    int count = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    std::int64_t start = 0; // where the presentation begins; past the player in a ".exe"
    std::int64_t table = 0; // where the slide table begins
    std::vector<trslide> slides;
};

// Reusable buffers for reading pictures; one per thread.
struct BlockBuffers {
    Bytes block;
    Bytes inflated;
};

class PresentationReader {
public:
    // Fails with NotPresentationMessage or EmptyPresentationMessage for those two cases, and with
    // a message naming the file and the fault for a damaged one.
    static Result<PresentationReader> open(const std::filesystem::path& path);
    // The same, with `name` standing for the file in messages (a self-running presentation reads
    // itself through /proc/self/exe, but the user knows it by the name it was started as).
    static Result<PresentationReader> open(const std::filesystem::path& path, std::string name);
    // The same over bytes in memory, which must outlive the reader; `name` stands for the file in
    // messages.
    static Result<PresentationReader> fromBytes(ByteView data, std::string name);

    ~PresentationReader();
    PresentationReader(PresentationReader&& other) noexcept;
    PresentationReader& operator=(PresentationReader&& other) noexcept;
    PresentationReader(const PresentationReader&) = delete;
    PresentationReader& operator=(const PresentationReader&) = delete;

    const PresentationIndex& index() const { return m_index; }
    const std::string& name() const { return m_name; }

    // The slide's picture block as stored.
    Status readBlock(int slide, Bytes& out) const;
    // The slide's decoded picture. Safe to call from several threads, each with its own buffers.
    Result<Picture> readPicture(int slide, BlockBuffers& buffers,
                                const DecodeOptions& options = {}) const;
    Result<Picture> readPicture(int slide, const DecodeOptions& options = {}) const;
    // The size the slide's picture has once decoded, read from its block's header.
    Result<FrameSize> readPictureSize(int slide, BlockBuffers& buffers) const;
    // The slide's picture handed to `rows` a row at a time, never whole: a compressed block is
    // read from the file and inflated a piece at a time, a JPEG block (small beside its picture)
    // read whole and decoded row by row. false when the picture must be read whole with
    // readPicture; nothing has then gone to `rows`.
    Result<bool> readPictureRows(int slide, BlockBuffers& buffers, const DecodeOptions& options,
                                 PlacedRowReceiver& rows) const;

private:
    PresentationReader() = default;
    Status readAt(std::int64_t position, std::uint8_t* out, std::size_t count) const;
    Status readIndex();
    Error damaged(const std::string& problem) const;

    std::string m_name;
    int m_fd = -1;
    ByteView m_memory;
    std::int64_t m_size = 0;
    PresentationIndex m_index;
};

// The index alone, for tools that list a file.
Result<PresentationIndex> ReadPresentationIndex(const std::filesystem::path& path);
Result<PresentationIndex> ReadPresentationIndex(ByteView data, const std::string& name);

} // namespace parvello
