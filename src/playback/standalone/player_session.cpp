/*
 * Opens a presentation and turns single slides into frames, with failures handed back as text the
 * player can show. Before that, presentationToPlay picks the file from the arguments or the
 * program's own end. open sorts the reader's errors by how the player reacts to them; decode then
 * serves each slide on its own, writing to the buffers and frame passed in.
 */
#include "playback/standalone/player_session.h"

#include "playback/standalone/frame_builder.h"
#include "presentation/presentation_layout.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace parvello::play {

std::variant<PlayerSession, LoadError> PlayerSession::open(const std::filesystem::path& path,
                                                           const std::string& name) {
    auto reader = PresentationReader::open(path, name.empty() ? path.string() : name);
    if (reader)
        return PlayerSession(std::move(*reader));
    const std::string& message = reader.error().message;
    // The qualified constant is the reader's text, the plain one this namespace's wording for the
    // user.
    if (message == parvello::NotPresentationMessage)
        return LoadError{LoadFailure::NotPresentation, NotPresentationMessage};
    if (message == parvello::EmptyPresentationMessage)
        return LoadError{LoadFailure::Empty, EmptyPresentationMessage};
    // The kind rests on how the reader's text begins; reworded there, such an error would count as
    // Damaged.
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

void PlayerSession::decode(int slide, const FrameView& view, BlockBuffers& buffers,
                           SlideFrame& frame) const {
    frame.slide = slide;
    frame.view = view;
    DecodeOptions options;
    options.jpegDct = JpegDct::FastInteger;
    std::string problem;
    try {
        FrameBuilder builder(view, frame);
        // Three outcomes: an error, true when the rows went to the builder, or false when the
        // picture has to be read whole.
        auto streamed = m_reader.readPictureRows(slide, buffers, options, builder);
        if (streamed && *streamed) {
            builder.finish();
            return;
        }
        if (!streamed) {
            problem = streamed.error().message;
        } else if (auto picture = m_reader.readPicture(slide, buffers, options)) {
            // The few kinds of picture that are only read whole go through the same rows.
            builder.start(PictureShape{picture->width(), picture->height(), picture->format()});
            for (int y = 0; y < picture->height(); ++y)
                builder.row(y, 0, picture->width(), picture->row(y));
            builder.finish();
            return;
        } else {
            problem = picture.error().message;
        }
    } catch (const std::bad_alloc&) {
        problem = "there is not enough memory to show slide " + std::to_string(slide + 1);
    }
    // The builder may have filled part of the frame before the failure, so its size and pixels are
    // reset and the message takes their place.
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
    // The tests stop at the first failure, so a short file is turned down before the read. With
    // 1000 bytes and a magic of 8, reading would start at 992.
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

std::optional<FileToPlay> presentationToPlay(int argc, const char* const* argv,
                                             const std::filesystem::path& self) {
    if (argc > 1)
        return FileToPlay{argv[1], argv[1]};
    if (!endsWithMagic(self))
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(self, error);
    // The link itself is what gets read; its target serves for messages only, and self stands in
    // if the link can't be resolved.
    return FileToPlay{self, error ? self.string() : target.string()};
}

} // namespace parvello::play
