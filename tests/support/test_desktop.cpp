#include "support/test_desktop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace parvello::test {

namespace {

// The process's environment with the given entries added or replaced.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& additions) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view key = text.substr(0, text.find('=') + 1);
        const bool replaced = std::any_of(additions.begin(), additions.end(),
                                          [&](const std::string& a) { return a.starts_with(key); });
        if (!replaced)
            merged.emplace_back(text);
    }
    merged.insert(merged.end(), additions.begin(), additions.end());
    return merged;
}

// Forks and executes argv with the given environment additions; the child dies with the
// test program so nothing outlives a crashed test. Everything the child needs is made before
// the fork: a test may start programs from two threads, and memory allocated in the child of
// a threaded program can wait forever for a lock another thread held.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int stdoutFd = -1, int keepFd = -1) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> merged = mergedEnvironment(environment);
    std::vector<char*> envp;
    for (const std::string& entry : merged)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid > 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    setpgid(0, 0);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    if (stdoutFd >= 0) {
        dup2(stdoutFd, STDOUT_FILENO);
        dup2(stdoutFd, STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

// The window manager's own configuration minus its Print and Alt+Print bindings, which would
// otherwise hold the keys the program grabs. Everything else stays as users have it.
std::filesystem::path writeOpenboxConfig(const std::filesystem::path& folder) {
    std::ifstream in("/etc/xdg/openbox/rc.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    if (config.empty())
        throw std::runtime_error("openbox's /etc/xdg/openbox/rc.xml is missing");
    for (const std::string key : {"<keybind key=\"Print\">", "<keybind key=\"A-Print\">"}) {
        const std::size_t begin = config.find(key);
        if (begin == std::string::npos)
            continue;
        const std::string close = "</keybind>";
        const std::size_t end = config.find(close, begin);
        if (end == std::string::npos)
            throw std::runtime_error("openbox's rc.xml has an unclosed key binding");
        config.erase(begin, end + close.size() - begin);
    }
    const std::filesystem::path path = folder / "openbox-rc.xml";
    std::ofstream(path) << config;
    return path;
}

void killGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        usleep(20'000);
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

TestDesktop::TestDesktop() : TestDesktop(Options{}) {}

TestDesktop::TestDesktop(const Options& options) : m_options(options) {
    startServer();
    if (m_options.accessibility)
        startAccessibility();
    if (m_options.windowManager) {
        // openbox claims the screen before it is ready to manage windows: a window mapped in
        // between can stay unmapped for good. It names its theme on the root window once it is.
        // On a busy machine it now and then fails to reach a server that has just started; it
        // is started again then.
        const std::string config = writeOpenboxConfig(m_configFolder.path()).string();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const pid_t openbox = start({"openbox", "--config-file", config});
            bool ended = false;
            waitUntil(
                [&] {
                    ended = waitpid(openbox, nullptr, WNOHANG) == openbox;
                    return ended || (run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                                             .output.find("window id") != std::string::npos &&
                                     run({"xprop", "-root", "_OB_THEME"}).output.find('=') !=
                                         std::string::npos);
                },
                std::chrono::seconds(10));
            if (!ended)
                break;
            std::erase(m_children, openbox);
        }
        waitForWindowManagement();
    }
    if (m_options.tray) {
        start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
               "120", "--height", "24", "--SetDockType", "true"});
        waitUntil(
            [&] {
                return run({"xprop", "-root", "-notype", "_NET_SUPPORTED"}).exitCode == 0 &&
                       run({"sh", "-c",
                            "xprop -root | grep -q _NET_SYSTEM_TRAY || "
                            "xdotool search --class trayer"})
                               .exitCode == 0;
            },
            std::chrono::seconds(10));
    }
}

TestDesktop::~TestDesktop() {
    // Children first, the X server last, so nothing complains about a lost display.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        killGroup(*it);
}

void TestDesktop::waitForWindowManagement() {
    // Even with its theme named, openbox may still drop a window mapped during its start: such a
    // window stays unmapped for good. A small probe window is mapped until one shows, so the
    // test's own windows come once it handles them.
    const std::string probe = "parvello-window-manager-probe";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        const pid_t window = start({"xmessage", "-name", probe, "-title", probe, probe});
        const bool shown = waitUntil(
            [&] {
                return run({"xdotool", "search", "--onlyvisible", "--name", probe}).exitCode == 0;
            },
            std::chrono::seconds(3));
        stop(window);
        // Gone before the test looks at the desktop's windows.
        waitUntil(
            [&] {
                return run({"xdotool", "search", "--name", probe}).exitCode != 0;
            },
            std::chrono::seconds(3));
        if (shown)
            return;
    }
}

void TestDesktop::startServer() {
    std::array<int, 2> pipeFds{};
    if (pipe(pipeFds.data()) != 0)
        throw std::runtime_error("pipe failed");
    const std::string screen =
        std::to_string(m_options.width) + "x" + std::to_string(m_options.height) + "x24";
    const pid_t server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                screen, "-nolisten", "tcp", "+extension", "MIT-SHM", "-ac"},
                               {}, -1, pipeFds[1]);
    m_children.push_back(server);
    close(pipeFds[1]);
    std::string number;
    pollfd poller{pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&poller, 1, 15000) > 0) {
        char buffer[16];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    m_display = ":" + number.substr(0, number.find('\n'));
}

void TestDesktop::startAccessibility() {
    std::array<int, 2> pipeFds{};
    if (pipe(pipeFds.data()) != 0)
        throw std::runtime_error("pipe failed");
    const std::filesystem::path busFolder = m_configFolder.path() / "bus";
    std::filesystem::create_directories(busFolder);
    const pid_t bus =
        spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:dir=" + busFolder.string(),
               "--print-address=" + std::to_string(pipeFds[1])},
              {}, -1, pipeFds[1]);
    m_children.push_back(bus);
    close(pipeFds[1]);
    std::string address;
    pollfd poller{pipeFds[0], POLLIN, 0};
    while (address.find('\n') == std::string::npos && poll(&poller, 1, 15000) > 0) {
        char buffer[256];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        address.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (address.empty())
        throw std::runtime_error("the D-Bus session did not start");
    m_sessionBus = address.substr(0, address.find('\n'));
    // The launcher starts the accessibility bus and its registry and says where it is on the
    // session bus; programs find it there.
    start({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"});
    const bool up = waitUntil(
        [&] {
            return run({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
                       .output.find("unix:") != std::string::npos;
        },
        std::chrono::seconds(15));
    if (!up)
        throw std::runtime_error("the accessibility bus did not start");
}

std::vector<std::string>
TestDesktop::sessionEnvironment(std::vector<std::string> environment) const {
    if (!m_sessionBus.empty())
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_sessionBus);
    // Programs keep unsaved work in the cache folder, and a program ended by a test leaves it
    // there; a session's own folder keeps one test's leftovers from greeting the next. A test
    // that gives a home of its own keeps its cache there.
    const bool ownHome = std::any_of(environment.begin(), environment.end(), [](const auto& e) {
        return e.starts_with("HOME=") || e.starts_with("XDG_CACHE_HOME=");
    });
    if (!ownHome)
        environment.push_back("XDG_CACHE_HOME=" + (m_configFolder.path() / "cache").string());
    return environment;
}

pid_t TestDesktop::start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment = {"DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb",
                                            "XDG_SESSION_TYPE=x11"};
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    const pid_t pid = spawn(argv, sessionEnvironment(std::move(environment)));
    m_children.push_back(pid);
    return pid;
}

int TestDesktop::wait(pid_t pid, std::chrono::milliseconds timeout) {
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
    if (!ended)
        return -1;
    std::erase(m_children, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void TestDesktop::stop(pid_t pid) {
    killGroup(pid);
    std::erase(m_children, pid);
}

CommandResult TestDesktop::run(const std::vector<std::string>& argv,
                               std::chrono::milliseconds timeout) {
    std::array<int, 2> pipeFds{};
    if (pipe(pipeFds.data()) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = spawn(argv, sessionEnvironment({"DISPLAY=" + m_display}), pipeFds[1]);
    close(pipeFds[1]);
    CommandResult result;
    const auto end = std::chrono::steady_clock::now() + timeout;
    pollfd poller{pipeFds[0], POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) {
        if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                       std::chrono::milliseconds(500))) {
            killGroup(pid);
            return result;
        }
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void TestDesktop::key(unsigned long window, const std::string& keys) {
    run({"xdotool", "key", "--window", std::to_string(window), keys});
    run({"xdotool", "keyup", keys});
}

WindowGeometry TestDesktop::windowGeometry(unsigned long window) {
    std::istringstream lines(
        run({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)}).output);
    WindowGeometry g;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

unsigned long TestDesktop::waitForWindow(const std::string& titlePattern,
                                         std::chrono::milliseconds timeout) {
    unsigned long id = 0;
    waitUntil(
        [&] {
            const CommandResult found =
                run({"xdotool", "search", "--onlyvisible", "--name", titlePattern});
            if (found.exitCode != 0 || found.output.empty())
                return false;
            id = std::strtoul(found.output.c_str(), nullptr, 10);
            return id != 0;
        },
        timeout);
    return id;
}

bool TestDesktop::screenshot(const std::filesystem::path& png) {
    return run({"import-im6.q16", "-window", "root", png.string()}).exitCode == 0 &&
           std::filesystem::exists(png);
}

} // namespace parvello::test
