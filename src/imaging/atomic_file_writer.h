#pragma once

// Every file the program writes goes through here: the bytes go to a temporary file in the
// folder of the file being replaced, which is renamed over it only when everything was written
// and flushed. A failed or abandoned write leaves the old file as it was.
//
// A file the user may not write is refused, as writing it in place would be, though renaming
// over it would succeed.
//
// Replacing a file changes its content and nothing else: it keeps its mode, and its owner and
// group where the user may give them. A symbolic link stays a link; the file it points to is
// the one replaced.

#include "imaging/codec.h"
#include "imaging/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <sys/types.h>

namespace parvello {

// The mode of a file that did not exist before.
enum class FileMode : std::uint8_t {
    // Readable as the umask allows.
    Regular,
    // A program: runnable as the umask allows, written by its owner alone.
    Executable,
    // The user's own settings: nobody else reads them, whatever the umask.
    Private,
};

class AtomicFileWriter {
public:
    static Result<AtomicFileWriter> create(const std::filesystem::path& target,
                                           FileMode mode = FileMode::Regular);
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The position of the next byte in the finished file: the end of what was written, unless
    // seek moved it back.
    std::uint64_t position() const { return m_position; }
    // The length of what was written so far.
    std::uint64_t size() const { return m_size; }
    Status write(ByteView bytes);
    // Container formats go back to fill in what they know only at the end (an index, a length)
    // and read back what they wrote to move it: the position may move anywhere, also past the
    // end (the bytes between are written later or read as zeros), and bytes already written may
    // be read again.
    Status seek(std::uint64_t position);
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Flushes the file to disk, puts it in the target's place and flushes the folder.
    Status commit();

    // The whole content at once.
    static Status writeFile(const std::filesystem::path& target, ByteView bytes,
                            FileMode mode = FileMode::Regular);

private:
    // What the replaced file had, to be given to its successor.
    struct Previous {
        bool exists = false;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
    };

    AtomicFileWriter(std::filesystem::path target, std::filesystem::path written,
                     std::string temporary, int fd, FileMode mode, Previous previous)
        : m_target(std::move(target)), m_written(std::move(written)),
          m_temporary(std::move(temporary)), m_fd(fd), m_mode(mode), m_previous(previous) {}
    Error failure(const char* verb) const;
    void discard();
    mode_t finishedMode() const;

    // The name the caller gave, for messages.
    std::filesystem::path m_target;
    // The file actually replaced: the target, or the file a link of that name points to.
    std::filesystem::path m_written;
    std::string m_temporary;
    int m_fd = -1;
    FileMode m_mode = FileMode::Regular;
    Previous m_previous;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
};

} // namespace parvello
