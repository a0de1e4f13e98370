// The Wayland path end to end: a headless Sway with xdg-desktop-portal and its wlroots backend,
// and the portal screen grabber taking the desktop through them. The desktop is one solid
// colour, so every pixel of the picture is known.

#include "imaging/codec.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace parvello::test {
namespace {

bool installed(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           std::filesystem::exists("/usr/libexec/" + program.toStdString());
}

class WaylandPortal : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"sway", "pipewire", "grim", "dbus-run-session",
                                    "xdg-desktop-portal", "xdg-desktop-portal-wlr"})
            if (!installed(QString::fromLatin1(program)))
                GTEST_SKIP() << program << " is not installed (scripts/install-deps.sh has it)";
        // The compositor runs as an ordinary user, who writes the picture here.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    }

    // Runs the probe with `arguments` in a fresh headless Sway session; its picture.
    Result<Picture> probe(QStringList arguments) {
        return inSession(QStringList{QStringLiteral(PARVELLO_PORTAL_PROBE)} + arguments);
    }

    // Runs `program` with its arguments and the picture's path last in a fresh headless Sway
    // session; the picture it wrote.
    Result<Picture> inSession(QStringList programAndArguments) {
        const QString out = QString::fromStdString((dir / "desktop.png").string());
        QStringList command{QStringLiteral("env"),
                            QStringLiteral("HOME=") + QString::fromStdString(dir.path().string()),
                            QStringLiteral(PARVELLO_WAYLAND_SESSION)};
        command << programAndArguments << out;
        if (geteuid() == 0)
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                                  QStringLiteral("nobody"), QStringLiteral("--")} +
                      command;
        // On a busy machine xdg-desktop-portal now and then takes longer to start than D-Bus
        // waits for it; such a session is started afresh.
        std::string output;
        int status = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess session;
            session.setProcessChannelMode(QProcess::MergedChannels);
            session.start(command.first(), command.mid(1));
            if (!session.waitForFinished(90000))
                return Error{"the session did not end in 90 s: " + session.readAll().toStdString()};
            output = session.readAll().toStdString();
            this->output = output;
            status = session.exitCode();
            if (status == 0)
                return readPictureFile(out.toStdString());
            if (output.find(
                    "Failed to activate service 'org.freedesktop.portal.Desktop': timed out") ==
                std::string::npos)
                break;
        }
        return Error{"the session failed with status " + std::to_string(status) + ": " + output};
    }

    TempDir dir;
    // What the last session printed.
    std::string output;
};

TEST_F(WaylandPortal, TheDesktopOfAHeadlessCompositorThroughTheScreenshotPortal) {
    Result<Picture> picture = probe({});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->width(), 1920);
    EXPECT_EQ(picture->height(), 1080);
    for (int y = 0; y < picture->height(); y += 37)
        for (int x = 0; x < picture->width(); x += 41)
            ASSERT_EQ(picture->pixel(x, y), (Rgb{0x33, 0x66, 0x99})) << x << "," << y;
}

// The area overlay must cover the monitor from its corner with the frozen picture unchanged,
// or the rectangle the user drags would not be the pixels taken.
TEST_F(WaylandPortal, TheAreaOverlayCoversTheMonitorPixelForPixel) {
    Result<Picture> picture = probe({QStringLiteral("--overlay")});
    ASSERT_TRUE(picture) << picture.error().message;
    ASSERT_EQ(picture->width(), 1920);
    for (int y = 0; y < picture->height(); y += 37)
        for (int x = 0; x < picture->width(); x += 41)
            ASSERT_EQ(picture->pixel(x, y),
                      (Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>((x >> 8) * 16 + (y >> 8))}))
                << x << "," << y;
}

// No program may notice another's clicks on Wayland: recording steps says so plainly, and
// "Capture now" takes each step through the portal, with the bar kept out of its picture.
TEST_F(WaylandPortal, RecordingStepsSaysItCannotListenAndCapturesNowWithoutItsBar) {
    Result<Picture> picture = probe({QStringLiteral("--steps")});
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_NE(output.find("told: This desktop does not let programs notice clicks and keys in "
                          "other programs"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("listening: no"), std::string::npos) << output;
    EXPECT_NE(output.find("label: Capture"), std::string::npos) << output;
    ASSERT_EQ(picture->width(), 1920);
    ASSERT_EQ(picture->height(), 1080);
    for (int y = 0; y < picture->height(); y += 7)
        for (int x = 0; x < picture->width(); x += 7)
            ASSERT_EQ(picture->pixel(x, y), (Rgb{0x33, 0x66, 0x99})) << x << "," << y;
}

// No notification area in Sway's default session: the designer must show its window at start.
TEST_F(WaylandPortal, WithoutANotificationAreaTheDesignerStartsVisible) {
    // The designer's own end does not count: on a busy machine the signal may come before it
    // has set up its orderly exit.
    const QString script = QStringLiteral(
        "\"$1\" & program=$!; sleep 3; grim \"$2\"; status=$?; kill $program; wait $program; "
        "exit $status");
    Result<Picture> picture =
        inSession({QStringLiteral("bash"), QStringLiteral("-c"), script, QStringLiteral("designer"),
                   QStringLiteral(PARVELLO_BIN_DIR "/parvello")});
    ASSERT_TRUE(picture) << picture.error().message;
    int window = 0;
    for (int y = 0; y < picture->height(); y += 10)
        for (int x = 0; x < picture->width(); x += 10)
            window += picture->pixel(x, y) != Rgb{0x33, 0x66, 0x99};
    EXPECT_GT(window, picture->width() / 10 * picture->height() / 10 / 4)
        << "the designer covers a good part of the screen";
}

} // namespace
} // namespace parvello::test
