#include "settings/ini_file.h"

#include "imaging/atomic_file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace parvello {

namespace {

namespace fs = std::filesystem;

enum class ReadOutcome { Read, Missing, Failed };

// Only a regular file counts; O_NONBLOCK keeps a FIFO of that name from hanging the program.
ReadOutcome readWholeFile(const fs::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > IniFile::MaxFileSize) {
        ::close(fd);
        return ReadOutcome::Failed;
    }
    text.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > IniFile::MaxFileSize) {
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

// The folders a first write needs, created from the top down and private to the user.
bool makeFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        std::error_code ec;
        if (fs::exists(p, ec))
            break;
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return true;
}

} // namespace

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    std::string text;
    if (readWholeFile(m_path, text) != ReadOutcome::Read)
        return std::string(fallback);
    std::optional<std::string> value = IniDocument(text).value(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

Status IniFile::writeString(std::string_view section, std::string_view key,
                            std::string_view value) {
    const Error failure{"Unable to write to " + m_path.string()};
    if (!IniDocument::canStore(section, key, value))
        return failure;
    std::string text;
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    const ReadOutcome outcome = readWholeFile(m_path, text);
    if (outcome == ReadOutcome::Failed)
        return failure;
    IniDocument document(text);
    document.setValue(section, key, value);
    std::string changed = document.text();
    // Most keys written at exit hold what they held; leaving the file alone spares a flush each.
    if (outcome == ReadOutcome::Read && changed == text)
        return {};
    // A settings file kept elsewhere through a link is written there; the link stays.
    if (!makeFolders(m_path.has_parent_path() ? m_path.parent_path() : fs::path(".")))
        return failure;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(changed.data());
    if (!AtomicFileWriter::writeFile(m_path, ByteView(bytes, changed.size()), FileMode::Private))
        return failure;
    return {};
}

} // namespace parvello
