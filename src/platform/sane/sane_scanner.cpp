/*
 * Lists scanners and scans pictures through the SANE library. Both public calls open a
 * SaneSession, which holds the process-wide lock and keeps the library started until they return.
 * acquire then opens the device, sets the options, reads back the resolution the device settled on
 * and lets scan feed the raw frames to a ScanAssembler. A failing library call in a scan ends it
 * with a message, but an option the device does not take is passed over silently.
 */
#include "platform/sane/scan_assembler.h"
#include "platform/sane/scanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace parvello {

namespace {

// SANE keeps its state in the process, so one scan or device search runs at a time, each
// between its own sane_init and sane_exit.
std::mutex& saneMutex() {
    // A local static is built on first use, and the language makes that first use safe across
    // threads.
    static std::mutex mutex;
    return mutex;
}

Error reported(SANE_Status status) {
    return Error{std::string("The scanner reported: ") + sane_strstatus(status)};
}

// Holds the lock for its whole life: m_lock is taken before sane_init runs, and the destructor's
// body calls sane_exit before the member lets the lock go. sane_exit is skipped when sane_init
// failed. The lock is not recursive, so a second session on the same thread would hang.
class SaneSession {
public:
    SaneSession() : m_lock(saneMutex()) {
        SANE_Int version = 0;
        m_status = sane_init(&version, nullptr);
    }
    ~SaneSession() {
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    SANE_Status status() const { return m_status; }

private:
    std::lock_guard<std::mutex> m_lock;
    SANE_Status m_status;
};

// An open device; a scan still running when it goes is cancelled first.
class SaneDevice {
public:
    explicit SaneDevice(SANE_Handle handle) : m_handle(handle) {}
    ~SaneDevice() {
        sane_cancel(m_handle);
        sane_close(m_handle);
    }
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Handle m_handle;
};

// A std::string cannot be built from a null pointer, so a missing field becomes an empty text.
std::string text(const char* value) {
    return value ? value : "";
}

std::string lower(std::string value) {
    // tolower is undefined for negative values, so the letter is taken as unsigned char; a byte
    // above 127 would otherwise break it.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

// Tells a failed search (nullopt) from one that found nothing (an empty list). devices passes the
// empty list on, while acquire treats both as no scanner.
std::optional<std::vector<ScannerDevice>> listDevices() {
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return std::nullopt;
    std::vector<ScannerDevice> devices;
    // The list ends with a null pointer. SANE owns it and its strings, and they last only until
    // the next search or sane_exit, so the texts are copied.
    for (const SANE_Device** device = list; *device; ++device)
        devices.push_back({text((*device)->name), text((*device)->vendor), text((*device)->model),
                           text((*device)->type)});
    return devices;
}

// The option's number and description when the device has it active and lets it be set.
std::optional<std::pair<SANE_Int, const SANE_Option_Descriptor*>> settableOption(SANE_Handle handle,
                                                                                 const char* name) {
    // Option 0 holds the number of options, so the search starts at 1. It ends when the library
    // has no descriptor for the number.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return std::nullopt;
        // Some entries, such as group headings, may have no name, and strcmp must not see a null.
        if (option->name && std::strcmp(option->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(option->cap) || !SANE_OPTION_IS_SETTABLE(option->cap))
                return std::nullopt;
            return std::make_pair(i, option);
        }
    }
}

bool setString(SANE_Handle handle, const char* name, const std::string& value) {
    const auto option = settableOption(handle, name);
    // The option's size counts the closing zero, so the value must be shorter than it: a size of 6
    // takes "Color" but not "Colour".
    if (!option || option->second->type != SANE_TYPE_STRING ||
        value.size() >= static_cast<std::size_t>(option->second->size))
        return false;
    // The buffer has the option's full size, not just the text's, because the backend may write
    // the value it really chose back into it.
    std::vector<char> buffer(static_cast<std::size_t>(option->second->size), '\0');
    std::copy(value.begin(), value.end(), buffer.begin());
    return sane_control_option(handle, option->first, SANE_ACTION_SET_VALUE, buffer.data(),
                               nullptr) == SANE_STATUS_GOOD;
}

bool setNumber(SANE_Handle handle, const char* name, int value) {
    const auto option = settableOption(handle, name);
    // Only options of a single word pass. One holding an array would make the backend read past
    // `word`.
    if (!option || option->second->size != sizeof(SANE_Word))
        return false;
    SANE_Word word = 0;
    if (option->second->type == SANE_TYPE_INT)
        word = value;
    else if (option->second->type == SANE_TYPE_FIXED)
        word = SANE_FIX(value);
    else
        return false;
    // With no info pointer, a value the device rounded still counts as set. That is why acquire
    // reads the resolution back afterwards.
    return sane_control_option(handle, option->first, SANE_ACTION_SET_VALUE, &word, nullptr) ==
           SANE_STATUS_GOOD;
}

// Searches by itself instead of using settableOption, because a resolution that can be read but
// not set is still worth having.
std::optional<double> readNumber(SANE_Handle handle, const char* name) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return std::nullopt;
        if (!option->name || std::strcmp(option->name, name) != 0)
            continue;
        SANE_Word word = 0;
        // The size is tested before the call, so the backend cannot write more than the one word
        // there is room for.
        if (option->size != sizeof word || !SANE_OPTION_IS_ACTIVE(option->cap) ||
            sane_control_option(handle, i, SANE_ACTION_GET_VALUE, &word, nullptr) !=
                SANE_STATUS_GOOD)
            return std::nullopt;
        if (option->type == SANE_TYPE_INT)
            return double(word);
        if (option->type == SANE_TYPE_FIXED)
            return SANE_UNFIX(word);
        return std::nullopt;
    }
}

// The device's name for the mode: its exact word first, then a near one, since backends
// spell their modes in many ways ("Color", "24bit Color", "Grayscale", "Black & White").
std::optional<std::string> modeName(SANE_Handle handle, ScanMode mode) {
    const auto option = settableOption(handle, SANE_NAME_SCAN_MODE);
    // Without a list of words there is nothing to choose from, and the caller leaves the mode
    // alone or falls back.
    if (!option || option->second->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return std::nullopt;
    std::vector<std::string> names;
    for (const SANE_String_Const* name = option->second->constraint.string_list; *name; ++name)
        names.emplace_back(*name);

    // Compares in lower case but returns the device's own spelling, which setString has to send
    // back unchanged. When several names match, the first in the device's list wins.
    const auto find = [&](auto&& matches) -> std::optional<std::string> {
        const auto found = std::find_if(names.begin(), names.end(),
                                        [&](const std::string& n) { return matches(lower(n)); });
        return found == names.end() ? std::nullopt : std::optional<std::string>(*found);
    };
    const auto has = [](const std::string& name, const char* part) {
        return name.find(part) != std::string::npos;
    };
    switch (mode) {
    case ScanMode::Color:
        if (auto exact = find([](const std::string& n) { return n == "color" || n == "colour"; }))
            return exact;
        // "24bit Color" passes here, while "Color Lineart" and "Color Halftone" hold the word but
        // are kept out.
        return find([&](const std::string& n) {
            return (has(n, "color") || has(n, "colour")) && !has(n, "lineart") &&
                   !has(n, "halftone");
        });
    case ScanMode::Gray:
        if (auto exact = find([](const std::string& n) { return n == "gray" || n == "grey"; }))
            return exact;
        return find([&](const std::string& n) { return has(n, "gray") || has(n, "grey"); });
    case ScanMode::Lineart:
        if (auto exact = find([](const std::string& n) { return n == "lineart"; }))
            return exact;
        // "Black & White" is found through its lower-case form; "Color Lineart" is kept out
        // because it is not a plain black and white mode.
        return find([&](const std::string& n) {
            return (has(n, "lineart") || has(n, "binary") || has(n, "black & white")) &&
                   !has(n, "color");
        });
    }
    return std::nullopt;
}

// The mode goes first because setting it can switch other options on or off or change their
// limits. The setters look their option up afresh each time, so depth and resolution are tried
// against the new state. Results are ignored, and the scan goes on with whatever the device kept.
void applyOptions(SANE_Handle handle, const ScanOptions& options) {
    const auto mode = modeName(handle, options.mode);
    if (mode)
        setString(handle, SANE_NAME_SCAN_MODE, *mode);
    if (options.mode == ScanMode::Lineart) {
        // Scanners without a line-art mode give one as grey at one bit per sample.
        if (!mode) {
            // A device that lists just "Gray" and "Color" is set to "Gray" here and then to depth
            // 1.
            if (const auto gray = modeName(handle, ScanMode::Gray))
                setString(handle, SANE_NAME_SCAN_MODE, *gray);
            setNumber(handle, SANE_NAME_BIT_DEPTH, 1);
        }
    } else if (options.depth > 0) {
        // A depth of zero or less leaves the device's own setting in place, as does such a
        // resolution below.
        setNumber(handle, SANE_NAME_BIT_DEPTH, options.depth);
    }
    if (options.resolution > 0)
        setNumber(handle, SANE_NAME_SCAN_RESOLUTION, options.resolution);
}

// The format comes from a C library and may hold a number outside the enum; that falls past the
// switch, and scan reports it as unreadable.
std::optional<ScanFrame> frameOf(SANE_Frame format) {
    switch (format) {
    case SANE_FRAME_GRAY:
        return ScanFrame::Gray;
    case SANE_FRAME_RGB:
        return ScanFrame::Rgb;
    case SANE_FRAME_RED:
        return ScanFrame::Red;
    case SANE_FRAME_GREEN:
        return ScanFrame::Green;
    case SANE_FRAME_BLUE:
        return ScanFrame::Blue;
    }
    return std::nullopt;
}

class SaneScanner final : public Scanner {
public:
    Result<std::vector<ScannerDevice>> devices() override {
        const SaneSession session;
        if (session.status() != SANE_STATUS_GOOD)
            return reported(session.status());
        auto devices = listDevices();
        if (!devices)
            return Error{std::string(NoScannerMessage)};
        return std::move(*devices);
    }

    Result<Picture> acquire(const std::string& device, const ScanOptions& options,
                            const ScanProgress& progress) override {
        const SaneSession session;
        if (session.status() != SANE_STATUS_GOOD)
            return reported(session.status());
        std::string name = device;
        // An empty name means the first scanner found. The search uses listDevices within this
        // session, since calling devices here would wait for a lock this thread already holds.
        if (name.empty()) {
            const auto devices = listDevices();
            if (!devices || devices->empty())
                return Error{std::string(NoScannerMessage)};
            name = devices->front().name;
        }
        SANE_Handle handle = nullptr;
        if (const SANE_Status status = sane_open(name.c_str(), &handle); status != SANE_STATUS_GOOD)
            return Error{"Cannot open the scanner \"" + name + "\": " + sane_strstatus(status)};
        // Declared after the session and so destroyed before it: on every return below the handle
        // is cancelled and closed while SANE is still running and the lock is still held.
        const SaneDevice opened(handle);
        applyOptions(handle, options);
        // Read after the options are set, since the device may have picked a near value. Rounding
        // turns 299.99 into 300, and 0 stands for a resolution that could not be read.
        const auto dpi = readNumber(handle, SANE_NAME_SCAN_RESOLUTION);
        return scan(handle, progress, dpi ? static_cast<int>(std::lround(*dpi)) : 0);
    }

private:
    static Result<Picture> scan(SANE_Handle handle, const ScanProgress& progress, int dpi) {
        ScanAssembler assembler;
        std::uint64_t bytesRead = 0;
        std::uint64_t bytesExpected = 0;
        std::array<std::uint8_t, 65536> buffer;
        // Goes round once per frame. A scanner that sends red, green and blue in separate passes
        // needs a new sane_start for each, while a grey or RGB picture comes in one.
        for (int frame = 0;; ++frame) {
            if (const SANE_Status status = sane_start(handle); status != SANE_STATUS_GOOD)
                return status == SANE_STATUS_CANCELLED ? Error{std::string(ScanCancelledMessage)}
                                                       : reported(status);
            // Asked for after sane_start, because before it the library promises only an estimate.
            SANE_Parameters parameters{};
            if (const SANE_Status status = sane_get_parameters(handle, &parameters);
                status != SANE_STATUS_GOOD)
                return reported(status);
            const auto kind = frameOf(parameters.format);
            if (!kind)
                return Error{"The scanner sent a picture in a form Parvello cannot read"};
            if (auto begun =
                    assembler.beginFrame({*kind, parameters.depth, parameters.pixels_per_line,
                                          parameters.bytes_per_line, parameters.lines});
                !begun)
                return begun.error();
            // The total is worked out once, from the first frame. A grey page of 2550 bytes by
            // 3300 lines gives 8415000, and a red first frame of that size three times as much,
            // for the two still to come. If the number of lines is unknown the total stays 0, and
            // progress is called with that. Widening before multiplying avoids overflow.
            if (frame == 0 && parameters.lines > 0) {
                bytesExpected = std::uint64_t(parameters.bytes_per_line) *
                                std::uint64_t(parameters.lines) *
                                (*kind == ScanFrame::Gray || *kind == ScanFrame::Rgb ? 1u : 3u);
            }
            for (;;) {
                SANE_Int length = 0;
                const SANE_Status status =
                    sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
                // EOF ends this frame, not the scan; last_frame below decides whether another
                // follows.
                if (status == SANE_STATUS_EOF)
                    break;
                if (status == SANE_STATUS_CANCELLED)
                    return Error{std::string(ScanCancelledMessage)};
                if (status != SANE_STATUS_GOOD)
                    return reported(status);
                // A read may bring fewer bytes than asked for, so only the first `length` bytes of
                // the buffer are new.
                const auto bytes =
                    std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(length));
                if (auto appended = assembler.append(bytes); !appended)
                    return appended.error();
                bytesRead += static_cast<std::uint64_t>(length);
                // The callback may be empty. When it returns false the scan ends here, and the
                // device's destructor does the cancelling.
                if (progress && !progress(bytesRead, bytesExpected))
                    return Error{std::string(ScanCancelledMessage)};
            }
            if (parameters.last_frame)
                break;
        }
        return assembler.finish(dpi);
    }
};

} // namespace

// Making a scanner neither takes the lock nor starts SANE; both wait for the first call.
std::unique_ptr<Scanner> makeSaneScanner() {
    return std::make_unique<SaneScanner>();
}

} // namespace parvello
