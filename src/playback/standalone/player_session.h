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

// The largest slide the player shows. The window system takes pictures of at most 32767 pixels a
// side, and a slide is held three times over (decoded, as screen pixels, on the server); a
// picture that would take gigabytes shows a message instead.
inline constexpr std::uint64_t MaxSlidePixels = 8192ull * 8192;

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
    static std::variant<PlayerSession, LoadError> open(const std::filesystem::path& path);

    int count() const { return m_reader.index().count; }
    std::vector<std::int32_t> durations() const;
    // Reads and decodes one slide into `frame`; a slide that cannot be decoded gets a message
    // instead of pixels. Safe to call from several threads, each with its own buffers.
    void decode(int slide, BlockBuffers& buffers, SlideFrame& frame) const;

private:
    explicit PlayerSession(PresentationReader reader) : m_reader(std::move(reader)) {}
    PresentationReader m_reader;
};

// The file a player started with these arguments shows: the first argument, or, with none, the
// player's own program file when a presentation is appended to it; nothing otherwise.
std::optional<std::filesystem::path> presentationToPlay(int argc, const char* const* argv,
                                                        const std::filesystem::path& self);

} // namespace parvello::play
