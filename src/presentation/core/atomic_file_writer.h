#pragma once

// A file written piece by piece that replaces its target only when everything was written: the
// bytes go to a temporary file in the target's folder, which is renamed over the target at the
// end. A failed or abandoned write leaves the old file as it was.

#include "imaging/codec.h"
#include "imaging/result.h"

#include <cstdint>
#include <filesystem>

namespace parvello {

enum class FileMode : std::uint8_t { Regular, Executable };

class AtomicFileWriter {
public:
    static Result<AtomicFileWriter> create(const std::filesystem::path& target,
                                           FileMode mode = FileMode::Regular);
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Bytes written so far: the position of the next byte in the finished file.
    std::uint64_t position() const { return m_position; }
    Status write(ByteView bytes);
    // Flushes the file to disk and puts it in the target's place.
    Status commit();

private:
    AtomicFileWriter(std::filesystem::path target, std::string temporary, int fd, FileMode mode)
        : m_target(std::move(target)), m_temporary(std::move(temporary)), m_fd(fd), m_mode(mode) {}
    Error failure(const char* verb) const;
    void discard();

    std::filesystem::path m_target;
    std::string m_temporary;
    int m_fd = -1;
    FileMode m_mode = FileMode::Regular;
    std::uint64_t m_position = 0;
};

} // namespace parvello
