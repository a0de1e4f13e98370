/*
 * Sends one line of text over a Unix socket and waits for a one-line answer. sendInstanceRequest
 * checks the request, gets a socket from connectTo, writes through sendAll and reads until a
 * newline arrives. The socket is non-blocking, so waiting happens in poll or in short sleeps,
 * against a deadline: one for connecting, and a second one shared by sending and reading.
 */
#include "instance/instance_client.h"

#include "instance/instance_protocol.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace parvello {

namespace {

using Clock = std::chrono::steady_clock;

// Owns a descriptor and closes it on each way out of the scope. It cannot be copied, since two
// owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Held at 0 once the deadline has passed, because poll takes a negative timeout as waiting without
// end.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the descriptor is ready for `events`; false when the deadline passes first.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each pass, so interrupting signals do not stretch
        // the wait.
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsLeft(deadline));
        // An error or a hang-up also counts as ready; the send or recv that follows reports it.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool nobodyListens(int error) {
    return error == ENOENT || error == ECONNREFUSED || error == ENOTDIR;
}

// A connected non-blocking socket, or an error.
Result<int> connectTo(const std::filesystem::path& socketPath, const RequestTimeouts& timeouts) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = socketPath.native();
    // Equal length is refused too, as the terminating zero needs the last byte.
    if (name.size() >= sizeof address.sun_path)
        return Error{"The socket path " + name + " is too long"};
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);

    const auto deadline = Clock::now() + timeouts.connect;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return Error{std::string("Cannot create a socket: ") + std::strerror(errno)};
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        // EAGAIN: the designer's backlog is full for the moment.
        const bool worthRetrying = nobodyListens(error) || error == EAGAIN || error == EINTR;
        // A missing or refusing socket is retried as well, which gives a program that is just
        // starting until the deadline to listen. The test comes after the attempt, so even a zero
        // timeout tries once.
        if (!worthRetrying || Clock::now() >= deadline) {
            if (nobodyListens(error))
                return Error{std::string(NotRunningMessage)};
            return Error{"Cannot reach Parvello at " + name + ": " + std::strerror(error)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Status sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE, which would end the
        // process by default. A send may take only part of the bytes, so the view is shortened by
        // what went out.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
            continue;
        return Error{"Parvello did not take the request"};
    }
    return {};
}

} // namespace

Status sendInstanceRequest(const std::filesystem::path& socketPath, std::string_view request,
                           RequestTimeouts timeouts) {
    // The newline added below marks the end of the request, so one inside it would split it in
    // two.
    if (request.size() > MaxRequestBytes || request.find('\n') != std::string_view::npos)
        return Error{"The request is not a single line of at most " +
                     std::to_string(MaxRequestBytes) + " bytes"};

    auto connected = connectTo(socketPath, timeouts);
    if (!connected)
        return connected.error();
    const Descriptor socket(*connected);

    // Starts after connecting, so time spent on retries is not taken from the answer.
    const auto deadline = Clock::now() + timeouts.answer;
    std::string line(request);
    line += '\n';
    if (auto sent = sendAll(socket.get(), line, deadline); !sent)
        return sent;

    std::string answer;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
            // The answer can come in pieces, so each one is added to the text before searching. Up
            // to the first newline it must equal RequestAnswer exactly; what follows is ignored.
            if (const auto end = answer.find('\n'); end != std::string::npos) {
                if (answer.compare(0, end, RequestAnswer) == 0)
                    return {};
                return Error{"Parvello gave an unexpected answer"};
            }
            // Stops a peer that never sends a newline from growing the text without limit.
            if (answer.size() > MaxRequestBytes)
                return Error{"Parvello gave an unexpected answer"};
            continue;
        }
        if (got == 0)
            return Error{"Parvello closed the connection without answering"};
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN && waitFor(socket.get(), POLLIN, deadline))
            continue;
        if (errno == EAGAIN)
            return Error{"Parvello did not answer in time"};
        return Error{std::string("Parvello did not answer: ") + std::strerror(errno)};
    }
}

} // namespace parvello
