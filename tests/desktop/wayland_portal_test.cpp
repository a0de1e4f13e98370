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

TEST(WaylandPortal, TheDesktopOfAHeadlessCompositorThroughTheScreenshotPortal) {
    for (const char* program : {"sway", "pipewire", "grim", "dbus-run-session",
                                "xdg-desktop-portal", "xdg-desktop-portal-wlr"})
        if (!installed(QString::fromLatin1(program)))
            GTEST_SKIP() << program << " is not installed (scripts/install-deps.sh installs it)";

    TempDir dir;
    // The compositor runs as an ordinary user, who writes the picture here.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const QString out = QString::fromStdString((dir / "desktop.png").string());
    QStringList command{QStringLiteral("env"),
                        QStringLiteral("HOME=") + QString::fromStdString(dir.path().string()),
                        QStringLiteral("dbus-run-session"),
                        QStringLiteral("--"),
                        QStringLiteral(PARVELLO_WAYLAND_SESSION),
                        QStringLiteral(PARVELLO_PORTAL_PROBE),
                        out};
    if (geteuid() == 0)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                              QStringLiteral("nobody"), QStringLiteral("--")} +
                  command;
    QProcess session;
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(command.takeFirst(), command);
    ASSERT_TRUE(session.waitForFinished(60000));
    const QByteArray log = session.readAll();
    ASSERT_EQ(session.exitCode(), 0) << log.toStdString();

    Result<Picture> picture = readPictureFile(out.toStdString());
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->width(), 1920);
    EXPECT_EQ(picture->height(), 1080);
    for (int y = 0; y < picture->height(); y += 37)
        for (int x = 0; x < picture->width(); x += 41)
            ASSERT_EQ(picture->pixel(x, y), (Rgb{0x33, 0x66, 0x99})) << x << "," << y;
}

} // namespace
} // namespace parvello::test
