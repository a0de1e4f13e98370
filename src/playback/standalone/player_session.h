#pragma once

// The presentation a stand-alone player shows: the slide table read and checked at load, each
// picture read and decoded from the file only when its slide is wanted.

#include "imaging/result.h"
#include "playback/standalone/slide_frame.h"
#include "presentation/presentation_reader.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace parvello::play {

inline constexpr const char* NotPresentationMessage = "The file isn't QVX";
inline constexpr const char* EmptyPresentationMessage = "The file is empty";

enum class LoadFailure : std::uint8_t {
    CannotOpen,      // the window stays empty
    NotPresentation, // the window stays empty
    Empty,           // the player ends
    Damaged,         // the window stays empty: nothing half-read is shown
};

struct LoadError {
    LoadFailure kind;
    std::string message;
};

class PlayerSession {
public:
    // `name` stands for the file in messages; empty, the path does.
    static std::variant<PlayerSession, LoadError> open(const std::filesystem::path& path,
                                                       const std::string& name = {});

    int count() const { return m_reader.index().count; }
    std::vector<std::int32_t> durations() const;
    // Reads and decodes one slide into `frame` as the view asks, never holding the whole picture
    // when it is larger; a slide that cannot be decoded gets a message instead of pixels. Safe to
    // call from several threads, each with its own buffers.
    void decode(int slide, const FrameView& view, BlockBuffers& buffers, SlideFrame& frame) const;

private:
    explicit PlayerSession(PresentationReader reader) : m_reader(std::move(reader)) {}
    PresentationReader m_reader;
};

struct FileToPlay {
    std::filesystem::path path; // what is read
    std::string name;           // what messages call it: the file the user started
    friend bool operator==(const FileToPlay&, const FileToPlay&) = default;
};

// The file a player started with these arguments shows: the first argument, or, with none, the
// player's own program file (`self`, a link to it such as /proc/self/exe) when a presentation is
// appended to it, named by the file the link leads to; nothing otherwise.
std::optional<FileToPlay> presentationToPlay(int argc, const char* const* argv,
                                             const std::filesystem::path& self);

} // namespace parvello::play
