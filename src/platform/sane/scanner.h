#pragma once

// Acquiring a picture from a scanner. The designer talks to this interface; the SANE
// implementation is made by makeSaneScanner().

#include "imaging/picture.h"
#include "imaging/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

struct ScannerDevice {
    std::string name; // what acquire() takes, e.g. "test:0"
    std::string vendor;
    std::string model;
    std::string type; // "flatbed scanner", "virtual device", ...
};

enum class ScanMode {
    Color,
    Gray,
    Lineart, // black and white: the picture comes back as Mono1
};

struct ScanOptions {
    ScanMode mode = ScanMode::Color;
    int depth = 8;      // bits per sample for Color and Gray, where the scanner offers it
    int resolution = 0; // dots per inch; 0 keeps the scanner's own setting
};

// Called while the picture arrives with the bytes read so far and the bytes expected in all
// (0 when the scanner does not know the height in advance). Returning false cancels the scan.
// It runs on the thread that called acquire().
using ScanProgress = std::function<bool(std::uint64_t bytesRead, std::uint64_t bytesExpected)>;

inline constexpr std::string_view NoScannerMessage = "No scanner is available";
inline constexpr std::string_view ScanCancelledMessage = "The scan was cancelled";

// A cancelled scan is not a failure to report to the user.
inline bool scanWasCancelled(const Error& error) {
    return error.message == ScanCancelledMessage;
}

class Scanner {
public:
    virtual ~Scanner() = default;

    // The scanners that can be used now; may take seconds while network scanners are sought.
    virtual Result<std::vector<ScannerDevice>> devices() = 0;

    // Scans one picture from the device (the first one found when `device` is empty). Blocks
    // until the picture is complete: run it away from the user-interface thread, or pump events
    // from `progress`.
    virtual Result<Picture> acquire(const std::string& device, const ScanOptions& options,
                                    const ScanProgress& progress) = 0;
};

std::unique_ptr<Scanner> makeSaneScanner();

} // namespace parvello
