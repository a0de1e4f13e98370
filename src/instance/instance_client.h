#pragma once

// The sending side of the designer's socket, with no Qt, so that parvello-tool and a second
// designer start can use it before (or without) any event loop.

#include "imaging/result.h"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace parvello {

inline constexpr std::string_view NotRunningMessage = "Parvello is not running";

struct RequestTimeouts {
    // How long to keep trying while nobody listens yet: a designer that has just taken the
    // lock needs a moment before its socket listens. Zero tries once.
    std::chrono::milliseconds connect{0};
    // How long to wait for the answer once connected.
    std::chrono::milliseconds answer{5000};
};

// Sends one request line (without its "\n") to the designer listening on `socketPath` and waits
// for its answer. Fails with NotRunningMessage when no designer listens there.
Status sendInstanceRequest(const std::filesystem::path& socketPath, std::string_view request,
                           RequestTimeouts timeouts = {});

} // namespace parvello
