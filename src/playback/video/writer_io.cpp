/*
 * Gives FFmpeg the callbacks through which it writes, seeks and rereads the atomic file. After
 * attach, the muxer writes through one context at the file's own position; open can add a reading
 * context, which moves m_readPosition instead. File failures are kept in m_failure, and FFmpeg
 * sees only an error number.
 */
#include "playback/video/writer_io.h"

#include "playback/video/ffmpeg_library.h"

namespace parvello {

namespace {

constexpr int BufferSize = 1 << 16;

// The buffer must come from FFmpeg's allocator, as the library may replace it. If the context
// cannot be made, the buffer still belongs to this function and is freed here.
AVIOContext* makeContext(const FfmpegLibrary& av, void* opaque, bool writable,
                         int (*read)(void*, std::uint8_t*, int),
                         int (*write)(void*, std::uint8_t*, int),
                         std::int64_t (*seek)(void*, std::int64_t, int)) {
    auto* buffer = static_cast<unsigned char*>(av.av_malloc(BufferSize));
    if (!buffer)
        return nullptr;
    AVIOContext* io =
        av.avio_alloc_context(buffer, BufferSize, writable ? 1 : 0, opaque, read, write, seek);
    if (!io)
        av.av_free(buffer);
    return io;
}

void freeContext(const FfmpegLibrary& av, AVIOContext* io) {
    if (!io)
        return;
    // Freed through the context, since the buffer may no longer be the one first allocated;
    // freeing the context does not free it.
    av.av_freep(&io->buffer);
    av.avio_context_free(&io);
}

} // namespace

WriterIo::~WriterIo() {
    freeContext(m_av, m_io);
}

// FFmpeg keeps this object's address in both contexts, so it must stay in place and outlive their
// use.
bool WriterIo::attach(AVFormatContext* format) {
    m_io = makeContext(m_av, this, true, nullptr, &WriterIo::write, &WriterIo::seek);
    if (!m_io)
        return false;
    format->pb = m_io;
    // Tells FFmpeg that the context in pb is the caller's and not its own to close.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = this;
    format->io_open = [](AVFormatContext* s, AVIOContext** io, const char* url, int flags,
                         AVDictionary**) { return open(s, io, url, flags, nullptr); };
    format->io_close = &WriterIo::close;
    return true;
}

std::int64_t WriterIo::target(std::int64_t from, std::int64_t offset, int whence) const {
    // AVSEEK_FORCE is a flag that can be added to the origin, so it is masked out. With 1000 bytes
    // written, SEEK_END and -24 give 976.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        return offset;
    case SEEK_CUR:
        return from + offset;
    case SEEK_END:
        return static_cast<std::int64_t>(m_file.size()) + offset;
    default:
        return -1;
    }
}

int WriterIo::write(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<WriterIo*>(opaque);
    // After a failure nothing more is written, so the message kept is not replaced by a later one.
    if (self->m_failure)
        return AVERROR(EIO);
    if (Status written = self->m_file.write(ByteView(data, static_cast<std::size_t>(size)));
        !written) {
        self->m_failure = written.error();
        return AVERROR(EIO);
    }
    return size;
}

std::int64_t WriterIo::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<WriterIo*>(opaque);
    // A question about the size, not a move.
    if (whence == AVSEEK_SIZE)
        return static_cast<std::int64_t>(self->m_file.size());
    if (self->m_failure)
        return AVERROR(EIO);
    const std::int64_t to =
        self->target(static_cast<std::int64_t>(self->m_file.position()), offset, whence);
    if (to < 0)
        return AVERROR(EINVAL);
    if (Status moved = self->m_file.seek(static_cast<std::uint64_t>(to)); !moved) {
        self->m_failure = moved.error();
        return AVERROR(EIO);
    }
    return to;
}

int WriterIo::read(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<WriterIo*>(opaque);
    auto got = self->m_file.readAt(self->m_readPosition,
                                   std::span<std::uint8_t>(data, static_cast<std::size_t>(size)));
    if (!got) {
        self->m_failure = got.error();
        return AVERROR(EIO);
    }
    // A read callback must report the end with this code and not with 0.
    if (*got == 0)
        return AVERROR_EOF;
    self->m_readPosition += *got;
    return static_cast<int>(*got);
}

std::int64_t WriterIo::seekRead(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<WriterIo*>(opaque);
    if (whence == AVSEEK_SIZE)
        return static_cast<std::int64_t>(self->m_file.size());
    const std::int64_t to =
        self->target(static_cast<std::int64_t>(self->m_readPosition), offset, whence);
    if (to < 0)
        return AVERROR(EINVAL);
    // Moves the reader only; the writer's position is untouched.
    self->m_readPosition = static_cast<std::uint64_t>(to);
    return to;
}

int WriterIo::open(AVFormatContext* format, AVIOContext** io, const char*, int flags, void*) {
    // Only the MP4 muxer's second pass asks, to read the file it is rewriting.
    if ((flags & AVIO_FLAG_WRITE) != 0)
        return AVERROR(EPERM);
    auto* self = static_cast<WriterIo*>(format->opaque);
    // The one read position is shared, so only one reading context can be in use at a time.
    self->m_readPosition = 0;
    *io = makeContext(self->m_av, self, false, &WriterIo::read, nullptr, &WriterIo::seekRead);
    return *io ? 0 : AVERROR(ENOMEM);
}

void WriterIo::close(AVFormatContext* format, AVIOContext* io) {
    freeContext(static_cast<WriterIo*>(format->opaque)->m_av, io);
}

} // namespace parvello
