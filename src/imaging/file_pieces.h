#pragma once

// Reading a file a piece at a time, for decoders that need not hold it whole.

#include "imaging/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace parvello {

// An open file read in pieces; reads are never shorter than asked unless the file ends.
class FilePieces {
public:
    FilePieces() = default;
    FilePieces(const FilePieces&) = delete;
    FilePieces& operator=(const FilePieces&) = delete;
    ~FilePieces();

    // Errors name the file and say why, as readFileBytes's do.
    Status open(const std::filesystem::path& path);
    std::uint64_t size() const { return m_size; }
    // Reads at the current position and moves past what it read; false when the file ends
    // first or cannot be read.
    bool read(void* out, std::size_t length);
    // Reads at `offset` without moving; returns the count read.
    std::size_t readAt(void* out, std::size_t length, std::uint64_t offset);

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

} // namespace parvello
