#include "playback/standalone/player_session.h"

#include "presentation/presentation_layout.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello::play {

std::variant<PlayerSession, LoadError> PlayerSession::open(const std::filesystem::path& path) {
    auto reader = PresentationReader::open(path);
    if (reader)
        return PlayerSession(std::move(*reader));
    const std::string& message = reader.error().message;
    if (message == parvello::NotPresentationMessage)
        return LoadError{LoadFailure::NotPresentation, NotPresentationMessage};
    if (message == parvello::EmptyPresentationMessage)
        return LoadError{LoadFailure::Empty, EmptyPresentationMessage};
    if (message.starts_with("Cannot open file "))
        return LoadError{LoadFailure::CannotOpen, message};
    return LoadError{LoadFailure::Damaged, message};
}

std::vector<std::int32_t> PlayerSession::durations() const {
    std::vector<std::int32_t> durations;
    durations.reserve(m_reader.index().slides.size());
    for (const trslide& slide : m_reader.index().slides)
        durations.push_back(slide.duration);
    return durations;
}

void PlayerSession::decode(int slide, BlockBuffers& buffers, SlideFrame& frame) const {
    frame.slide = slide;
    DecodeOptions options;
    options.jpegDct = JpegDct::FastInteger;
    options.maxPixels = MaxSlidePixels;
    std::string problem;
    try {
        if (auto picture = m_reader.readPicture(slide, buffers, options)) {
            fillFrame(*picture, frame);
            return;
        } else {
            problem = picture.error().message;
        }
    } catch (const std::bad_alloc&) {
        problem = "there is not enough memory to show slide " + std::to_string(slide + 1);
    }
    frame.width = 0;
    frame.height = 0;
    frame.pixels.clear();
    frame.problem = std::move(problem);
}

namespace {

bool endsWithMagic(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    char tail[layout::Magic.size()] = {};
    const bool found =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size >= static_cast<off_t>(layout::TrailerSize) &&
        ::pread(fd, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) ==
            static_cast<ssize_t>(sizeof tail) &&
        std::memcmp(tail, layout::Magic.data(), sizeof tail) == 0;
    ::close(fd);
    return found;
}

} // namespace

std::optional<std::filesystem::path> presentationToPlay(int argc, const char* const* argv,
                                                        const std::filesystem::path& self) {
    if (argc > 1)
        return std::filesystem::path(argv[1]);
    if (endsWithMagic(self))
        return self;
    return std::nullopt;
}

} // namespace parvello::play
