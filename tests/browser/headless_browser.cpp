/*
 * Starts chromium as a child process and exchanges NUL-terminated JSON messages with it over two
 * pipes. The constructor launches it; open() then creates a tab and keeps its session id, which
 * call() adds to the commands meant for the page. evaluate(), press(), click() and screenshot()
 * build on call(), so open() has to succeed before them. call() blocks until its own answer
 * arrives or the time is up, and bytes read past that answer wait in m_pending for the next call.
 */
#include "headless_browser.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace parvello::test {

namespace {

using Clock = std::chrono::steady_clock;

// The string value of `"name":"..."` in a JSON message (no escapes are expected in ids).
std::string stringField(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    // Searches the raw text for the first match at any depth: in {"result":{"targetId":"AB"}} the
    // name targetId gives AB. A missing field gives an empty string, which open() and screenshot()
    // take as failure.
    const auto at = json.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return json.substr(start, json.find('"', start) - start);
}

// Every character adds 6 bits, and a byte is taken off the top as soon as 8 are there. Padding is
// skipped and the bits left at the end are dropped: "TWE=" holds 18 bits, which give the two bytes
// "Ma" and 2 spare zero bits.
std::vector<unsigned char> decodeBase64(const std::string& text) {
    std::vector<unsigned char> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            // Bits already written stay in the accumulator; the cast to one byte cuts them off.
            out.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return out;
}

// Returns the child's process id, or -1 when fork() fails; the child itself never returns from
// here. pipeFds holds the end the browser reads commands from, then the end it writes answers to.
// --remote-debugging-pipe expects them on descriptors 3 and 4.
pid_t spawn(const std::vector<std::string>& argv, std::array<int, 2> pipeFds) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    // Moved out of the way first: a pipe may already sit on 3 or 4, where dup2 would keep its
    // close-on-exec flag.
    const int in = fcntl(pipeFds[0], F_DUPFD, 100);
    const int out = fcntl(pipeFds[1], F_DUPFD, 100);
    dup2(in, 3);
    dup2(out, 4);
    // Closes the copies made at 100 and above, along with whatever else below 1024 the child
    // inherited from the test process.
    for (int fd = 5; fd < 1024; ++fd)
        close(fd);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv() fails. _exit() skips the exit handlers and stream buffers copied
    // from the parent.
    _exit(127);
}

const std::vector<std::string> HeadlessFlags = {
    "--headless",     "--no-sandbox",         "--disable-gpu",
    "--no-first-run", "--disable-extensions", "--disable-background-networking",
    "--disable-sync", "--hide-scrollbars",    "--mute-audio"};

} // namespace

std::optional<std::filesystem::path> findChromium() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // After the last colon find() gives npos, which min() turns into the end of the text;
        // start then lies past it and the loop ends. For "/bin:/usr/bin" the parts are 0 to 4 and
        // 5 to 13.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / "chromium";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

HeadlessBrowser::HeadlessBrowser(const std::filesystem::path& chromium,
                                 const std::filesystem::path& profile, int width, int height) {
    int toBrowser[2], fromBrowser[2];
    if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv{chromium.string()};
    argv.insert(argv.end(), HeadlessFlags.begin(), HeadlessFlags.end());
    argv.push_back("--remote-debugging-pipe");
    argv.push_back("--user-data-dir=" + profile.string());
    argv.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    argv.push_back("about:blank");
    m_pid = spawn(argv, {toBrowser[0], fromBrowser[1]});
    // The parent gives up the child's ends. If it kept the writing end of the answer pipe, call()
    // would see no end of file after the browser had exited.
    close(toBrowser[0]);
    close(fromBrowser[1]);
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
}

HeadlessBrowser::~HeadlessBrowser() {
    if (m_toBrowser >= 0)
        close(m_toBrowser);
    if (m_fromBrowser >= 0)
        close(m_fromBrowser);
    // m_pid stays -1 when the pipes could not be made or fork() failed, and kill(-1) would signal
    // every process it may reach.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

// Returns the whole reply, or an empty string when a pipe fails or 15 seconds pass. The params
// must already be valid JSON. inPage is false for the commands that open() sends before there is a
// session.
std::string HeadlessBrowser::call(const std::string& method, const std::string& params,
                                  bool inPage) {
    const int id = m_nextId++;
    std::string message =
        "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
    if (inPage)
        message += ",\"sessionId\":\"" + m_session + "\"";
    message += "}";
    message.push_back('\0');
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = write(m_toBrowser, message.data() + sent, message.size() - sent);
        if (n <= 0)
            return {};
        sent += static_cast<std::size_t>(n);
    }
    // Answers and events arrive as NUL-terminated JSON; the answer starts with its id.
    const std::string answer = "{\"id\":" + std::to_string(id) + ",";
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    for (;;) {
        for (std::size_t end; (end = m_pending.find('\0')) != std::string::npos;) {
            std::string reply = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            // Events and late answers to earlier calls do not match and are dropped. The comma in
            // the prefix keeps id 1 from matching id 12.
            if (reply.rfind(answer, 0) == 0)
                return reply;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{m_fromBrowser, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[65536];
        const ssize_t n = read(m_fromBrowser, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

bool HeadlessBrowser::open(const std::string& url) {
    const std::string target =
        stringField(call("Target.createTarget", "{\"url\":\"" + url + "\"}", false), "targetId");
    if (target.empty())
        return false;
    // With flatten the tab's messages travel over the same pipe, marked with the session id, which
    // is the form call() sends.
    m_session = stringField(
        call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}", false),
        "sessionId");
    if (m_session.empty())
        return false;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        // A new tab holds about:blank until the page's own document replaces it.
        if (evaluate("document.readyState === 'complete' && location.href !== 'about:blank'") ==
            "true")
            return true;
        usleep(20'000);
    }
    return false;
}

std::string HeadlessBrowser::evaluate(const std::string& expression) {
    // Quotes and backslashes are the only characters escaped, so an expression must not contain
    // raw line breaks.
    std::string quoted;
    for (const char c : expression) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    const std::string reply =
        call("Runtime.evaluate", "{\"expression\":\"" + quoted + "\",\"returnByValue\":true}");
    const std::string key = "\"value\":";
    const auto at = reply.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    // A number or boolean ends at the next comma or brace, so an array or object would be cut
    // short. A string is returned with its quotes and escapes, and each backslash is skipped
    // together with the character after it, so \" does not end it.
    if (reply[start] != '"')
        return reply.substr(start, reply.find_first_of(",}", start) - start);
    auto end = start + 1;
    while (end < reply.size() && reply[end] != '"')
        end += reply[end] == '\\' ? 2 : 1;
    return reply.substr(start, end + 1 - start);
}

void HeadlessBrowser::press(const std::string& key, int windowsCode) {
    for (const char* type : {"keyDown", "keyUp"})
        call("Input.dispatchKeyEvent",
             std::string("{\"type\":\"") + type + "\",\"key\":\"" + key +
                 "\",\"windowsVirtualKeyCode\":" + std::to_string(windowsCode) + "}");
}

void HeadlessBrowser::click(int x, int y) {
    for (const char* type : {"mousePressed", "mouseReleased"})
        call("Input.dispatchMouseEvent",
             std::string("{\"type\":\"") + type + "\",\"x\":" + std::to_string(x) +
                 ",\"y\":" + std::to_string(y) + ",\"button\":\"left\",\"clickCount\":1}");
}

bool HeadlessBrowser::screenshot(const std::filesystem::path& png) {
    const std::string data =
        stringField(call("Page.captureScreenshot", "{\"format\":\"png\"}"), "data");
    if (data.empty())
        return false;
    const std::vector<unsigned char> bytes = decodeBase64(data);
    std::ofstream file(png, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace parvello::test
