#pragma once

// FFmpeg's muxers write through an I/O context; this one writes into the atomic writer, seeks
// in what it wrote, and opens it again for reading when the MP4 muxer moves its index to the
// front. The first failure's message is kept for the user, not FFmpeg's error number.

#include "imaging/atomic_file_writer.h"

#include <optional>

struct AVFormatContext;
struct AVIOContext;

namespace parvello {

struct FfmpegLibrary;

class WriterIo {
public:
    WriterIo(AtomicFileWriter& file, const FfmpegLibrary& av) : m_file(file), m_av(av) {}
    ~WriterIo();
    WriterIo(const WriterIo&) = delete;
    WriterIo& operator=(const WriterIo&) = delete;

    // Makes the format context write into the file; false when out of memory.
    bool attach(AVFormatContext* format);
    // The failure that stopped the muxer, if the file was the reason.
    const std::optional<Error>& failure() const { return m_failure; }

private:
    static int write(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    static int read(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seekRead(void* opaque, std::int64_t offset, int whence);
    static int open(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                    void* options);
    static void close(AVFormatContext* format, AVIOContext* io);
    std::int64_t target(std::int64_t from, std::int64_t offset, int whence) const;

    AtomicFileWriter& m_file;
    const FfmpegLibrary& m_av;
    AVIOContext* m_io = nullptr;
    // Where the reading context stands; it reads what the writing one has flushed.
    std::uint64_t m_readPosition = 0;
    std::optional<Error> m_failure;
};

} // namespace parvello
