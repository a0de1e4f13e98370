#pragma once

// A real X11 session for desktop tests: Xvfb, the openbox window manager without its Print
// bindings, and trayer as the notification area. Everything it starts ends with it, also when a
// test fails or the test program dies.

#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace parvello::test {

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

class TestDesktop {
public:
    struct Options {
        int width = 1920;
        int height = 1080;
        bool windowManager = true;
        bool tray = true;
        // A D-Bus session with the accessibility bus (at-spi2-core's launcher and registry), for
        // programs that describe their controls.
        bool accessibility = false;
    };

    TestDesktop();
    explicit TestDesktop(const Options& options);
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // ":N", for the DISPLAY variable of programs started in the session.
    const std::string& display() const { return m_display; }
    // The session bus of an accessible desktop; empty otherwise.
    const std::string& sessionBus() const { return m_sessionBus; }
    int width() const { return m_options.width; }
    int height() const { return m_options.height; }

    // Starts a program in the session; it is ended with the session unless waited for.
    pid_t start(const std::vector<std::string>& argv,
                const std::vector<std::string>& extraEnvironment = {});
    // Runs a program in the session to its end and returns what it printed.
    CommandResult run(const std::vector<std::string>& argv,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for a started program to end; returns its exit code, or -1 on timeout.
    int wait(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void stop(pid_t pid);

    // Presses and releases keys ("Return", "shift+Left") in a window, as xdotool names them.
    // xdotool presses through the XTEST extension when the window has the focus; when the press
    // destroys the window (a message box closing on Return), xdotool fails before the release
    // and the key stays down, repeating into whatever window comes next. The keys are released
    // after every press, whatever happened to the window.
    void key(unsigned long window, const std::string& keys);
    // The id of the first visible window whose title matches the pattern, 0 when none
    // appears in time.
    unsigned long waitForWindow(const std::string& titlePattern,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Where a window's picture area lies on the screen, as xdotool reports it.
    WindowGeometry windowGeometry(unsigned long window);
    // Saves the whole screen as a PNG file.
    bool screenshot(const std::filesystem::path& png);

private:
    void startServer();
    void waitForWindowManagement();
    void startAccessibility();
    std::vector<std::string> sessionEnvironment(std::vector<std::string> environment) const;
    Options m_options;
    TempDir m_configFolder;
    std::string m_display;
    std::string m_sessionBus;
    std::vector<pid_t> m_children;
};

// Runs `check` until it returns true or the timeout passes.
bool waitUntil(const auto& check, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        struct timespec pause {
            0, 20'000'000
        };
        nanosleep(&pause, nullptr);
    }
    return true;
}

} // namespace parvello::test
