/*
 * Checks how starts of the program in one folder share a lock and a socket: the first becomes
 * primary and answers requests, and later ones find it and hand their request over. The primary
 * lives in the test's own thread and is served by that thread's event loop. Blocking clients
 * therefore run on another thread or in a child process while the test spins the loop. The fixture
 * counts the signals the primary emits, and the tests compare those counts with the replies. Its
 * temporary folder gives each test a lock and a socket of its own.
 */
#include "instance/instance_client.h"
#include "instance/instance_protocol.h"
#include "instance/runtime_folder.h"
#include "instance/single_instance.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace parvello {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The first call creates the application and later calls do nothing, so each test may call this.
// QCoreApplication refers to argc and argv for as long as it lives, which is why they are static
// as well.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "parvello_unit_single_instance";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until `done` holds or the time is up.
bool spinUntil(const auto& done, std::chrono::milliseconds timeout = 10s) {
    // A steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running the loop.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Each turn runs the event loop for about 5 ms, which handles sockets, timers and queued
        // signals of this thread. Sleeping instead would leave a primary in this thread unable to
        // answer.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Waits for a worker while the event loop keeps turning. Calling get() at once could deadlock: the
// worker waits for an answer from the primary, and the primary waits for this thread.
template <typename T> T await(std::future<T>& future) {
    EXPECT_TRUE(spinUntil([&] { return future.wait_for(0s) == std::future_status::ready; }));
    return future.get();
}

// A client that says whatever it likes and reports what came back before the designer closed
// the connection (or the time ran out).
struct RawReply {
    std::string bytes;
    // True after an end of stream or a broken connection. False together with empty bytes means
    // that connecting failed or that the time ran out with the connection still open.
    bool closedByServer = false;
};

// Sends and receives in one poll loop, so a reply or a close is noticed even before the whole
// request has gone out. It returns when the other side closes or when `wait` is over, so against a
// server that keeps the connection open it takes the full time.
RawReply rawExchange(const std::filesystem::path& socketPath, const std::string& send,
                     std::chrono::milliseconds wait) {
    RawReply reply;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf never writes beyond sun_path and ends it with a zero.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    std::size_t offset = 0;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
        // POLLOUT is asked for only while bytes are left to send. An idle connection is nearly
        // always writable, so asking for it later would make poll return at once and the loop burn
        // processor time.
        pollfd entry{fd, static_cast<short>(POLLIN | (offset < send.size() ? POLLOUT : 0)), 0};
        // The 20 ms limit brings the loop back to its deadline check when nothing happens on the
        // socket.
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        if ((entry.revents & POLLOUT) && offset < send.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the SIGPIPE
            // sent otherwise would end the whole test process.
            const ssize_t sent =
                ::send(fd, send.data() + offset, send.size() - offset, MSG_NOSIGNAL);
            if (sent < 0) {
                reply.closedByServer = errno == EPIPE || errno == ECONNRESET;
                break;
            }
            // send may take only part of the data, so the next round goes on from here.
            offset += static_cast<std::size_t>(sent);
        }
        // poll reports POLLHUP and POLLERR without being asked. They lead to recv too, so that
        // bytes still queued are collected before the close is noted.
        if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[256];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                reply.closedByServer = true;
                break;
            }
            reply.bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return reply;
}

// The counters are changed by the slots that watch() connects. These run in the thread that emits
// the signal, the one spinning the loop, and not in the client threads.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        // A failed assertion in SetUp keeps the test body from running, so no test goes on in a
        // folder with other permissions.
        ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
    }

    // Counts what the primary was asked to do.
    void watch(SingleInstance& primary) {
        // The lambdas hold `this` and have no context object, so the connections last as long as
        // the primary. Tests declare the primary as a local variable, which ends before the
        // fixture does.
        QObject::connect(&primary, &SingleInstance::activationRequested, [this] { ++activations; });
        QObject::connect(&primary, &SingleInstance::addFromClipboardRequested,
                         [this] { ++clipboardAdds; });
        QObject::connect(&primary, &SingleInstance::openPresentationRequested,
                         [this](const QString& path) { opened << path; });
    }

    // Runs the blocking client on its own thread, with its own copy of the request, while await()
    // lets the primary answer.
    Status send(std::string request) {
        auto future = std::async(std::launch::async, [this, request] {
            return sendInstanceRequest(designerSocketPath(folder.path()), request);
        });
        return await(future);
    }

    // Like send(), but with raw bytes, for requests that the regular client would not produce.
    // Unless the primary closes the connection, the call lasts the whole `wait`.
    RawReply exchange(std::string bytes, std::chrono::milliseconds wait = 3s) {
        auto future = std::async(std::launch::async, [this, bytes, wait] {
            return rawExchange(designerSocketPath(folder.path()), bytes, wait);
        });
        return await(future);
    }

    test::TempDir folder;
    int activations = 0;
    int clipboardAdds = 0;
    QStringList opened;
};

TEST_F(SingleInstanceTest, ASecondStartHandsOverAPresentationAsAPathOnly) {
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.tryBecomePrimary());
    watch(first);
    SingleInstance second(folder.path());
    EXPECT_FALSE(second.tryBecomePrimary());
    // A space, shell characters, a newline and a byte that is not valid UTF-8 must all arrive
    // unchanged. The newline is the hardest, because a newline also ends a request on the socket.
    const std::string path = "/tmp/my shows/$(touch x);\nnext\xff.pvs";
    const auto request = openPresentationRequest(path);
    ASSERT_TRUE(request);
    auto notified = std::async(std::launch::async, [&] { return second.notifyPrimary(*request); });
    const Status status = await(notified);
    EXPECT_TRUE(status) << (status ? "" : status.error().message);
    // The reply can reach the client before the signal reaches the slot, so the signal is waited
    // for separately.
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    // Decoding the expected bytes with decodeName as well gives the text Qt uses for that file
    // name, whatever the locale makes of 0xff.
    EXPECT_EQ(opened, QStringList{QFile::decodeName(QByteArray::fromStdString(path))});
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, ASecondStartFindsTheFirstAndBringsItToTheFront) {
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.tryBecomePrimary());
    EXPECT_TRUE(first.warning().isEmpty()) << first.warning().toStdString();
    struct stat socketFile {};
    ASSERT_EQ(::stat(designerSocketPath(folder.path()).c_str(), &socketFile), 0);
    // The mask 077 picks out the group and other bits, all of which must be off.
    EXPECT_EQ(socketFile.st_mode & 077, 0u) << "the socket is open to other users";
    watch(first);

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.tryBecomePrimary());
    // Without an argument the notification asks for activation, so one activation and no clipboard
    // request must follow.
    auto notified = std::async(std::launch::async, [&] { return second.notifyPrimary(); });
    const Status status = await(notified);
    EXPECT_TRUE(status) << (status ? "" : status.error().message);
    EXPECT_TRUE(spinUntil([&] { return activations == 1; }));
    EXPECT_EQ(clipboardAdds, 0);
}

struct RequestCase {
    std::string request;
    int activations;
    int clipboardAdds;
};

class SingleInstanceRequests : public SingleInstanceTest,
                               public testing::WithParamInterface<RequestCase> {};

// Success here means that the request was answered, not that it was known: "AddFromClip" and the
// empty request succeed as well but leave both counts at zero.
TEST_P(SingleInstanceRequests, AnswersEveryRequestAndActsOnTheKnownOnes) {
    SingleInstance primary(folder.path());
    ASSERT_TRUE(primary.tryBecomePrimary());
    watch(primary);

    const Status status = send(GetParam().request);
    EXPECT_TRUE(status) << (status ? "" : status.error().message);
    // Let any signal that is still due arrive before counting.
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(activations, GetParam().activations);
    EXPECT_EQ(clipboardAdds, GetParam().clipboardAdds);
}

// The s suffix keeps the zero byte inside the string; a plain literal would end there and the case
// would repeat the first one. What follows the zero is ignored, "1" does the same as
// "addfromclip", and upper and lower case are told apart.
INSTANTIATE_TEST_SUITE_P(Requests, SingleInstanceRequests,
                         testing::Values(RequestCase{"addfromclip", 0, 1}, RequestCase{"1", 0, 1},
                                         RequestCase{"addfromclip\0after zero"s, 0, 1},
                                         RequestCase{"activate", 1, 0},
                                         RequestCase{"AddFromClip", 0, 0}, RequestCase{"", 0, 0}));

TEST_F(SingleInstanceTest, AnswersEachOfSeveralRequestsOnOneConnection) {
    SingleInstance primary(folder.path());
    ASSERT_TRUE(primary.tryBecomePrimary());
    watch(primary);

    // Four lines, one of them ended by \r\n, bring four replies of "0\n", the unknown word
    // included. "addfromclip" and "1" make the two clipboard requests.
    const RawReply reply = exchange("activate\r\naddfromclip\nnonsense\n1\n", 500ms);
    EXPECT_EQ(reply.bytes, "0\n0\n0\n0\n");
    EXPECT_TRUE(spinUntil([&] { return clipboardAdds == 2; }));
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, DropsAClientThatSendsAnOverlongRequest) {
    SingleInstance primary(folder.path());
    ASSERT_TRUE(primary.tryBecomePrimary());
    watch(primary);

    // The 11 letters plus MaxRequestBytes spaces exceed the limit before the newline comes. The
    // known word at the front must be neither carried out nor answered, and the next client must
    // still be served.
    const RawReply reply = exchange("addfromclip" + std::string(MaxRequestBytes, ' ') + "\n");
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_EQ(reply.bytes, "");
    EXPECT_EQ(clipboardAdds, 0);
    EXPECT_TRUE(send("addfromclip"));
}

TEST_F(SingleInstanceTest, DropsAClientThatSaysNothing) {
    SingleInstance primary(folder.path());
    // Set before the primary starts to listen. With 200 ms against the 5 s of the exchange, a
    // close can only come from the primary's timeout.
    primary.setClientTimeout(200ms);
    ASSERT_TRUE(primary.tryBecomePrimary());

    const RawReply reply = exchange("", 5s);
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_EQ(reply.bytes, "");
    EXPECT_TRUE(send("activate"));
}

TEST_F(SingleInstanceTest, TheNextStartBecomesTheDesignerOnceTheFirstHasEnded) {
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.tryBecomePrimary());
    }
    // The destructor at the end of the block above has to remove the socket; a client then gets
    // the message that nobody is running.
    EXPECT_FALSE(std::filesystem::exists(designerSocketPath(folder.path())));
    const Status nobody = send("addfromclip");
    ASSERT_FALSE(nobody);
    EXPECT_EQ(nobody.error().message, NotRunningMessage);

    SingleInstance next(folder.path());
    EXPECT_TRUE(next.tryBecomePrimary());
}

TEST_F(SingleInstanceTest, TakesOverFromADesignerThatCrashed) {
    // The child inherits the fixture and thus uses the same folder. Its exit code tells the parent
    // whether it became primary.
    const pid_t crashed = ::fork();
    ASSERT_GE(crashed, 0);
    if (crashed == 0) {
        SingleInstance designer(folder.path());
        // Ends without any clean-up, as a crash would.
        ::_exit(designer.tryBecomePrimary() ? 0 : 1);
    }
    int status = 0;
    // Waiting also clears the ended child from the process table, where it would otherwise still
    // count as an existing process.
    ASSERT_EQ(::waitpid(crashed, &status, 0), crashed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Both files must have been left behind, or the takeover below would be an ordinary first
    // start.
    ASSERT_TRUE(std::filesystem::exists(designerLockPath(folder.path())));
    ASSERT_TRUE(std::filesystem::exists(designerSocketPath(folder.path())));

    SingleInstance next(folder.path());
    ASSERT_TRUE(next.tryBecomePrimary());
    EXPECT_TRUE(next.warning().isEmpty()) << next.warning().toStdString();
    watch(next);
    EXPECT_TRUE(send("addfromclip"));
    EXPECT_TRUE(spinUntil([&] { return clipboardAdds == 1; }));
}

TEST_F(SingleInstanceTest, RespectsTheLockOfADesignerThatHasRunForLong) {
    // The pipe tells the parent when the child holds the lock; without it the second start could
    // come first and win.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        SingleInstance designer(folder.path());
        const char became = designer.tryBecomePrimary() ? 'y' : 'n';
        // After reporting, the child sleeps and keeps its lock until the parent kills it.
        if (::write(ready[1], &became, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char became = 0;
    ASSERT_EQ(::read(ready[0], &became, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(became, 'y');
    // Makes the lock file look an hour old. Age alone must not count against it as long as the
    // process that holds it is running.
    const time_t hourAgo = ::time(nullptr) - 3600;
    const utimbuf times{hourAgo, hourAgo};
    ASSERT_EQ(::utime(designerLockPath(folder.path()).c_str(), &times), 0);

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.tryBecomePrimary());
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

void writeLockFile(const std::filesystem::path& path, const std::string& content,
                   std::chrono::seconds age) {
    // The temporary stream closes at the end of this statement. Were it still open at utime, its
    // late write would set the time back to now.
    std::ofstream(path) << content;
    const time_t then = ::time(nullptr) - static_cast<time_t>(age.count());
    const utimbuf times{then, then};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

// This file and the one in the next test are both empty and differ only in age: at 60 s it is
// cleared, at 0 s it is taken for a lock whose owner has yet to fill it in.
TEST_F(SingleInstanceTest, ClearsAnOldLockFileThatCannotBeRead) {
    writeLockFile(designerLockPath(folder.path()), "", 60s);
    SingleInstance designer(folder.path());
    EXPECT_TRUE(designer.tryBecomePrimary());
}

TEST_F(SingleInstanceTest, RespectsALockFileThatIsBeingWrittenThisMoment) {
    writeLockFile(designerLockPath(folder.path()), "", 0s);
    SingleInstance designer(folder.path());
    EXPECT_FALSE(designer.tryBecomePrimary());
}

TEST_F(SingleInstanceTest, ASecondStartSaysSoWhenTheLockHolderDoesNotAnswer) {
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.tryBecomePrimary());
    // The lock stays held while the way to reach its holder is gone, so the second start can
    // neither take over nor deliver.
    ASSERT_TRUE(std::filesystem::remove(designerSocketPath(folder.path())));

    SingleInstance second(folder.path());
    ASSERT_FALSE(second.tryBecomePrimary());
    // Called directly in this thread, since no answer is expected that would need the event loop.
    const Status told = second.notifyPrimary();
    ASSERT_FALSE(told);
    EXPECT_NE(told.error().message.find("does not answer"), std::string::npos)
        << told.error().message;
}

// A folder that does not exist cannot hold a lock. The program still starts, and the warning tells
// that the protection is missing.
TEST_F(SingleInstanceTest, StillStartsWhenItCannotCreateTheLock) {
    const auto missing = folder / "no such folder";
    SingleInstance designer(missing);
    EXPECT_TRUE(designer.tryBecomePrimary());
    EXPECT_FALSE(designer.warning().isEmpty());
}

TEST_F(SingleInstanceTest, DoesNotServeAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    SingleInstance primary(folder.path());
    ASSERT_TRUE(primary.tryBecomePrimary());
    watch(primary);
    // Open the way so that only the check of the peer's user is left to refuse.
    const auto socketPath = designerSocketPath(folder.path());
    // 0711 lets others pass through the folder, and 0777 gives them the write permission that
    // connecting to the socket takes.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socketPath.c_str(), 0777), 0);

    const pid_t stranger = ::fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        // The group goes first, because after giving up the user id the process may no longer
        // change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const RawReply reply = rawExchange(socketPath, "activate\n", 3s);
        // 0: refused as it should be; 3: could not even connect; 1: served.
        if (!reply.closedByServer && reply.bytes.empty())
            ::_exit(3);
        ::_exit(reply.bytes.empty() ? 0 : 1);
    }
    // WIFEXITED is false for -1, so if the child never ends the assertion below fails instead of
    // reading a made-up exit code.
    int status = -1;
    // WNOHANG leaves the event loop running between the checks; a blocking waitpid would keep the
    // primary from dealing with the child at all.
    EXPECT_TRUE(spinUntil([&] { return ::waitpid(stranger, &status, WNOHANG) == stranger; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(activations, 0);
}

} // namespace
} // namespace parvello
