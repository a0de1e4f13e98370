/*
 * Checks the line protocol that carries requests to a running instance, and what surrounds it:
 * cutting a byte stream into lines, parsing them, packing a path into an open request, sending
 * over a Unix socket, recognising the peer's user and choosing the runtime folder. RequestReader
 * hands out lines without their terminators, which is the form parseInstanceRequest expects.
 * Protocol tests work on strings in memory, while the others use real sockets, temporary folders
 * and XDG_RUNTIME_DIR. The fallback folder in /tmp is named by user id alone, so two runs by the
 * same user share it.
 */
#include "instance/instance_client.h"
#include "instance/instance_protocol.h"
#include "instance/peer_credentials.h"
#include "instance/runtime_folder.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace parvello {
namespace {

using namespace std::string_literals;

// The line is a std::string and not a char pointer because some cases contain NUL bytes.
struct ParseCase {
    std::string line;
    InstanceRequest expected;
};

class ParseRequest : public testing::TestWithParam<ParseCase> {};

// The byte count in the failure message tells lines apart when they differ by a NUL or carriage
// return that does not show in print.
TEST_P(ParseRequest, RecognisesOnlyTheExactRequests) {
    EXPECT_EQ(parseInstanceRequest(GetParam().line), GetParam().expected)
        << "line of " << GetParam().line.size() << " bytes: " << GetParam().line;
}

// A request ends at its first NUL, so "1\0" counts as "1", while a leading NUL leaves nothing to
// match. The s suffix keeps such bytes in the string; a plain literal would stop there. Otherwise
// the match is exact, down to case and blanks. An open request needs an absolute path with its
// spaces escaped, and an escape that is cut short, not hexadecimal or stands for NUL spoils the
// whole line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseRequest,
    testing::Values(ParseCase{"addfromclip", InstanceRequest::AddFromClipboard},
                    ParseCase{"1", InstanceRequest::AddFromClipboard},
                    ParseCase{"activate", InstanceRequest::Activate},
                    ParseCase{"addfromclip\0trailing text"s, InstanceRequest::AddFromClipboard},
                    ParseCase{"1\0"s, InstanceRequest::AddFromClipboard},
                    ParseCase{"\0addfromclip"s, InstanceRequest::Ignored},
                    ParseCase{"addfromclipX", InstanceRequest::Ignored},
                    ParseCase{"addfromcli", InstanceRequest::Ignored},
                    ParseCase{"AddFromClip", InstanceRequest::Ignored},
                    ParseCase{" addfromclip", InstanceRequest::Ignored},
                    ParseCase{"addfromclip\r", InstanceRequest::Ignored},
                    ParseCase{"01", InstanceRequest::Ignored},
                    ParseCase{"2", InstanceRequest::Ignored},
                    ParseCase{"", InstanceRequest::Ignored},
                    ParseCase{"open /a%20b.pvs", InstanceRequest::OpenPresentation},
                    ParseCase{"open a.pvs", InstanceRequest::Ignored},
                    ParseCase{"open /a b.pvs", InstanceRequest::Ignored},
                    ParseCase{"open /a%00.pvs", InstanceRequest::Ignored},
                    ParseCase{"open /a%2", InstanceRequest::Ignored},
                    ParseCase{"open /a%zz", InstanceRequest::Ignored},
                    ParseCase{"open ", InstanceRequest::Ignored},
                    ParseCase{"Open /a.pvs", InstanceRequest::Ignored},
                    ParseCase{std::string(MaxRequestBytes, 'a'), InstanceRequest::Ignored}));

// Takes lines until next() gives none. That happens when no complete line is waiting but also
// after an overflow, so a caller that cares has to ask overflowed() as well.
std::vector<std::string> drain(RequestReader& reader) {
    std::vector<std::string> lines;
    while (auto line = reader.next())
        lines.push_back(*line);
    return lines;
}

TEST(OpenRequest, CarriesAnyAbsolutePathOnOneLineAndBack) {
    // The paths hold quotes, shell characters, line breaks and bytes that are not valid UTF-8,
    // since a Unix file name may contain any byte but NUL and the slash.
    for (const std::string& path :
         {"/a.pvs"s, "/my shows/100% \"new\";$(rm x)`\n\r\t.PVS"s, "/\xff\xfe\x01/~a_b-c.pvs"s}) {
        const auto request = openPresentationRequest(path);
        ASSERT_TRUE(request) << path;
        // The search starts at 5 to skip "open ", whose own blank would match. The NUL is added as
        // a character because a literal would end at it.
        EXPECT_EQ(request->find_first_of("\n\r\t\" ;$`"s + '\0', 5), std::string::npos) << *request;
        EXPECT_EQ(parseInstanceRequest(*request), InstanceRequest::OpenPresentation);
        EXPECT_EQ(openRequestPath(*request), path);
    }
    EXPECT_EQ(openPresentationRequest("relative.pvs"), std::nullopt);
    // The path alone is one byte over the limit, so the request is refused and not cut short.
    EXPECT_EQ(openPresentationRequest("/" + std::string(MaxRequestBytes, 'a')), std::nullopt);
    // Hex digits count in either case, and an escaped slash at the front still makes the path
    // absolute.
    EXPECT_EQ(openRequestPath("open %2Fa%2fb"), "/a/b");
}

TEST(RequestReader, JoinsLinesSplitAcrossReadsAndDropsTheirTerminators) {
    RequestReader reader;
    reader.append("addfr");
    EXPECT_TRUE(drain(reader).empty());
    // This completes "addfromclip" and starts "activate", which the next piece finishes. The
    // carriage return goes with its newline, and the last newline, with nothing before it, gives
    // an empty line instead of being skipped.
    reader.append("omclip\nacti");
    reader.append("vate\r\n1\n\n");
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"addfromclip", "activate", "1", ""}));
    EXPECT_FALSE(reader.overflowed());
}

struct SizeCase {
    std::string bytes;
    bool overflows;
};

class RequestSize : public testing::TestWithParam<SizeCase> {};

TEST_P(RequestSize, RefusesLinesBeyondTheLimit) {
    RequestReader reader;
    reader.append(GetParam().bytes);
    // An overlong line can stand behind a good one, as in "1\n" + longest + "y\n", so the lines
    // are taken before the flag is read.
    drain(reader);
    EXPECT_EQ(reader.overflowed(), GetParam().overflows);
}

const std::string longest(MaxRequestBytes, 'x');

// The limit applies to the line without its terminator: exactly MaxRequestBytes bytes pass,
// whether a newline, a carriage return with newline or nothing follows yet. One byte more before
// the newline overflows. The last case has no newline at all, so unfinished input cannot pile up
// without bound.
INSTANTIATE_TEST_SUITE_P(Limits, RequestSize,
                         testing::Values(SizeCase{longest + "\n", false},
                                         SizeCase{longest + "\r\n", false},
                                         SizeCase{longest, false}, SizeCase{longest + "y\n", true},
                                         SizeCase{longest + "yz", true},
                                         SizeCase{"1\n" + longest + "y\n", true},
                                         SizeCase{std::string(1 << 20, 'z'), true}));

TEST(RequestReader, GivesTheRequestsBeforeAnOverlongOneAndNothingAfterIt) {
    RequestReader reader;
    // An overflow is final. The reader does not pick up again at the next newline, so the
    // "addfromclip" behind the long line is lost, and so is the one appended later.
    reader.append("activate\n" + longest + "yz\naddfromclip\n");
    EXPECT_EQ(reader.next(), std::optional<std::string>("activate"));
    EXPECT_EQ(reader.next(), std::nullopt);
    EXPECT_TRUE(reader.overflowed());
    reader.append("addfromclip\n");
    EXPECT_EQ(reader.next(), std::nullopt);
}

TEST(InstanceClient, SaysParvelloIsNotRunningWhenNoSocketExists) {
    test::TempDir folder;
    const Status sent = sendInstanceRequest(folder / "nothing.socket", "addfromclip");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message, NotRunningMessage);
}

TEST(InstanceClient, SaysParvelloIsNotRunningWhenTheSocketWasLeftBehind) {
    test::TempDir folder;
    const auto path = folder / "left.socket";
    {
        // Binding creates the socket file and closing the descriptor does not remove it. With
        // nobody listening, a connection is refused, although the file exists.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    // This also catches a path that was cut to fit sun_path, because the socket would then lie
    // under another name.
    ASSERT_TRUE(std::filesystem::exists(path));
    const Status sent = sendInstanceRequest(path, "1");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message, NotRunningMessage);
}

TEST(InstanceClient, RefusesARequestThatIsNotOneLine) {
    test::TempDir folder;
    // No socket exists here, so a request that got as far as connecting would report
    // NotRunningMessage. A different message shows that the request itself was turned down. The
    // second one is a single byte too long.
    for (const std::string& request :
         {"activate\naddfromclip"s, std::string(MaxRequestBytes + 1, 'a')}) {
        const Status sent = sendInstanceRequest(folder / "nothing.socket", request);
        ASSERT_FALSE(sent);
        EXPECT_NE(sent.error().message, NotRunningMessage);
    }
}

TEST(PeerCredentials, KnowsTheUserAtTheOtherEndOfALocalSocket) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of the pair were made by this process, so the peer has the same user id.
    EXPECT_TRUE(peerIsCurrentUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);

    // A pipe is not a socket and has no peer credentials to ask for; that must count as a refusal
    // and not as a match.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_FALSE(peerIsCurrentUser(pipeEnds[0]));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// Sets XDG_RUNTIME_DIR for one test and puts the old value back.
class RuntimeVariable {
public:
    // The old value is copied before the change, since setenv may invalidate the pointer that
    // getenv returned. A null value unsets the variable.
    explicit RuntimeVariable(const char* value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeVariable() {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    // No value means that the variable was not set, which the destructor restores as such; an
    // empty string would be a different state.
    std::optional<std::string> m_old;
};

// Has to match the name that designerRuntimeFolder builds, as the fallback tests compare the two.
const std::filesystem::path fallback = "/tmp/parvello-" + std::to_string(::getuid());

TEST(RuntimeFolder, UsesAPrivateXdgRuntimeDir) {
    test::TempDir folder;
    // The folder is accepted only while it is closed to group and others, so the mode is set
    // outright and does not depend on how TempDir made it.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
    RuntimeVariable variable(folder.path().c_str());
    const auto found = designerRuntimeFolder();
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, folder.path());
    EXPECT_EQ(designerSocketPath(*found).parent_path(), folder.path());
    EXPECT_EQ(designerLockPath(*found).parent_path(), folder.path());
}

struct FallbackCase {
    const char* why;
    std::optional<mode_t> runtimeMode; // no value: the variable is unset
};

class RuntimeFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(RuntimeFallback, FallsBackToAPrivateFolderInTmp) {
    test::TempDir folder;
    // Built in one of two branches but needed until the test ends, hence the optional. Being
    // declared after the folder, it is destroyed first, so the variable is restored before the
    // folder goes.
    std::optional<RuntimeVariable> variable;
    if (GetParam().runtimeMode) {
        ASSERT_EQ(::chmod(folder.path().c_str(), *GetParam().runtimeMode), 0);
        variable.emplace(folder.path().c_str());
    } else {
        variable.emplace(nullptr);
    }
    const auto found = designerRuntimeFolder();
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, fallback);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // check below.
    ASSERT_EQ(::lstat(found->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Variables, RuntimeFallback,
                         testing::Values(FallbackCase{"unset", std::nullopt},
                                         FallbackCase{"open to others", 0755},
                                         FallbackCase{"writable by the group", 0770}),
                         [](const auto& info) {
                             // Test names may not contain blanks, so "open to others" becomes
                             // "opentoothers".
                             std::string name = info.param.why;
                             std::erase(name, ' ');
                             return name;
                         });

TEST(RuntimeFolder, MakesALoosenedFallbackFolderPrivateAgain) {
    RuntimeVariable variable(nullptr);
    // The first call makes sure the folder exists, so that there is something to loosen. The
    // second has to close it again and still succeed, not refuse it for its mode.
    ASSERT_TRUE(designerRuntimeFolder());
    ASSERT_EQ(::chmod(fallback.c_str(), 0755), 0);
    ASSERT_TRUE(designerRuntimeFolder());
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
} // namespace parvello
