#pragma once

// Debian's chromium without a display, driven over its DevTools pipe: load a page, press keys,
// read values back and take screenshots, as a user at a browser would.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace parvello::test {

// The chromium program on the PATH, or nothing.
std::optional<std::filesystem::path> findChromium();

class HeadlessBrowser {
public:
    HeadlessBrowser(const std::filesystem::path& chromium, const std::filesystem::path& profile,
                    int width, int height);
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Opens the page in a new tab and waits until it has loaded; false when it did not.
    bool open(const std::string& url);
    // The value of a JavaScript expression, as JSON text ("2", "\"a\"", "true").
    std::string evaluate(const std::string& expression);
    // Presses and releases a key: its DOM key name ("ArrowRight", "End", "x") and Windows code.
    void press(const std::string& key, int windowsCode);
    // Clicks the left mouse button at a point of the page.
    void click(int x, int y);
    bool screenshot(const std::filesystem::path& png);

private:
    std::string call(const std::string& method, const std::string& params, bool inPage = true);

    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    int m_nextId = 1;
    std::string m_session;
    std::string m_pending;
};

} // namespace parvello::test
