/*
 * Runs the portal's screen grabber and hot keys against a FakePortal on a private bus. A test
 * creates the fake, offers interface versions, sets the answers, makes the client's call and then
 * checks both its result and what the fake recorded. Signals reach the client only while its event
 * loop runs, which happens inside the client's own waits or in settle(). The last test joins both
 * parts through CaptureCommands, from a key press to a slide.
 */
#include "../../capture/capture_fakes.h"
#include "capture/capture_commands.h"
#include "capture/capture_kinds.h"
#include "capture/capture_platform.h"
#include "capture/unavailable_platform.h"
#include "fake_portal.h"
#include "imaging/codec.h"
#include "platform/picture_crop.h"
#include "platform/portal/portal_hot_keys.h"
#include "platform/portal/portal_screen_grabber.h"
#include "private_bus.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

using namespace std::chrono_literals;
using portal::PortalHotKeys;
using portal::PortalScreenGrabber;

const QString Screenshot = QString::fromLatin1(portal::ScreenshotInterface);
const QString Shortcuts = QString::fromLatin1(portal::GlobalShortcutsInterface);

// Gives each test a bus and a client connection of its own, so no service or signal carries over
// from another test.
class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test works on a dead bus.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal-client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override {
        // Qt keeps connections by name. Left open, this one would be handed to the next test
        // although it belongs to a bus that is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
    }

    std::unique_ptr<PortalScreenGrabber> grabber(unsigned version = 1,
                                                 std::chrono::milliseconds timeout = 5s) {
        // The area given as the desktop's is 64 by 48, the size of `screen`, so by default areas
        // and screenshot pixels match one to one.
        return std::make_unique<PortalScreenGrabber>(
            client, PortalScreenGrabber::Options{timeout, version,
                                                 [] {
                                                     return ScreenArea{0, 0, 64, 48};
                                                 },
                                                 [] { return QStringLiteral("x11:1f"); }});
    }

    // Lets signals that are already on their way arrive.
    static void settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    PrivateBus bus;
    // Not connected to anything until SetUp() replaces it. It is declared after the bus and so
    // destroyed before it.
    QDBusConnection client{QString()};
    Picture screen = patterned(64, 48, 7);
};

TEST_F(PortalTest, TheDesktopIsTheSavedPictureAndItsFileIsRemoved) {
    FakePortal fake(bus.address());
    fake.offer(Screenshot, 1);
    fake.setScreenshot(screen);
    auto portalGrabber = grabber();

    Picture whole;
    ASSERT_TRUE(portalGrabber->grabArea({0, 0, 64, 48}, whole));
    EXPECT_EQ(whole, screen);
    Picture part;
    // This grab asks for a second screenshot and does not cut the first one again, hence the count
    // of 2 below.
    ASSERT_TRUE(portalGrabber->grabArea({10, 5, 20, 12}, part));
    EXPECT_EQ(part, cropPicture(screen, {10, 5, 20, 12}));

    const FakePortal::Record record = fake.record();
    EXPECT_EQ(record.screenshots, 2);
    EXPECT_EQ(record.parentWindow, QStringLiteral("x11:1f"));
    EXPECT_FALSE(record.screenshotOptions.value(QStringLiteral("interactive")).toBool());
    // The record keeps the last file only. Checking that a name is there first keeps the next line
    // from passing on an empty path.
    ASSERT_FALSE(record.savedFile.empty());
    EXPECT_FALSE(std::filesystem::exists(record.savedFile));
}

TEST_F(PortalTest, AScreenshotAtAnotherScaleIsCutInProportion) {
    FakePortal fake(bus.address());
    fake.offer(Screenshot, 1);
    const Picture doubled = patterned(128, 96, 3);
    fake.setScreenshot(doubled);
    Picture part;
    // The screenshot is 128 pixels wide for a desktop of 64, a scale of 2, so x = 32 becomes 64
    // and the height 24 becomes 48.
    ASSERT_TRUE(grabber()->grabArea({32, 24, 32, 24}, part));
    EXPECT_EQ(part, cropPicture(doubled, {64, 48, 64, 48}));
}

TEST_F(PortalTest, EveryFailureOfTheScreenshotIsToldAndGivesNoPicture) {
    using Answer = FakePortal::Answer;
    // Code 1 is told as a cancellation and code 2 as a refusal. The last case succeeds on the bus
    // but names a web address, which must be rejected and not fetched.
    const struct {
        FakePortal::Behaviour behaviour;
        std::string message;
    } cases[] = {
        {{Answer::Respond, 1, {}}, "The screenshot was cancelled"},
        {{Answer::Respond, 2, {}}, "The screenshot was refused by the desktop"},
        {{Answer::Refuse, 0, {}},
         "The screenshot failed: The desktop refused the request: not allowed here"},
        {{Answer::Silent, 0, {}}, "The screenshot failed: The desktop did not answer within 1 s"},
        {{Answer::Respond, 0, QStringLiteral("https://example.org/shot.png")},
         "The desktop's screenshot is not a local file: https://example.org/shot.png"},
    };
    for (const auto& c : cases) {
        // A new fake for each case starts the count of closed requests at zero.
        FakePortal fake(bus.address());
        fake.offer(Screenshot, 1);
        fake.setScreenshot(screen, c.behaviour);
        Picture picture;
        QElapsedTimer clock;
        clock.start();
        const Status status = grabber(1, 1s)->grabArea({0, 0, 64, 48}, picture);
        ASSERT_FALSE(status) << c.message;
        EXPECT_EQ(status.error().message, c.message);
        EXPECT_TRUE(picture.isNull());
        // The limit lies well above the timeout of 1 s, leaving room for a slow machine, but below
        // the default of 5 s.
        EXPECT_LT(clock.elapsed(), 3000);
        // The Close may still be on its way when grabArea() returns.
        settle();
        // A request left waiting is closed, so a dialog of the desktop does not linger.
        EXPECT_EQ(fake.record().requestsClosed, c.behaviour.answer == Answer::Silent ? 1 : 0);
    }
}

TEST_F(PortalTest, AnAnswerFromAnyoneButThePortalIsIgnored) {
    FakePortal fake(bus.address());
    fake.offer(Screenshot, 1);
    // The portal itself stays silent, so only a forged answer could end the wait early.
    fake.setScreenshot(screen, {FakePortal::Answer::Silent, 0, {}});
    QDBusConnection rogue =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal-rogue"));
    ASSERT_TRUE(rogue.isConnected());
    // Builds the same path element the portal makes from the client's name, ":1.7" becoming "1_7",
    // so the forged signals hit the real request path.
    QString sender = client.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // While the program waits for the portal, another client answers on every request path it
    // could be using, naming a file of its own choosing.
    TempDir dir;
    const std::filesystem::path planted = dir.path() / "planted.png";
    ASSERT_TRUE(writePictureFile(planted, patterned(8, 8, 3)));
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(planted.string())).toString();
    // The timer fires inside the event loop that grabArea() runs while waiting, 200 ms into its 1
    // s. The locals captured by reference are still alive then.
    QTimer::singleShot(200, [&] {
        // The test does not know which token the request has, so it tries the numbers 1 to 200.
        for (int token = 1; token <= 200; ++token) {
            QDBusMessage forged = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/portal/desktop/request/%1/parvello%2")
                    .arg(sender)
                    .arg(token),
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            // The code must be unsigned, as in a real Response, or the signal could be dropped for
            // its signature alone and the test would prove nothing.
            forged << 0u << QVariantMap{{QStringLiteral("uri"), uri}};
            rogue.send(forged);
        }
    });
    Picture picture;
    const Status status = grabber(1, 1s)->grabArea({0, 0, 64, 48}, picture);
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-rogue"));
    ASSERT_FALSE(status);
    // Running into the timeout shows that none of the forged successes ended the wait.
    EXPECT_EQ(status.error().message,
              "The screenshot failed: The desktop did not answer within 1 s");
    EXPECT_TRUE(picture.isNull());
    // A screenshot that is accepted has its file removed, so the planted file must still be there.
    EXPECT_TRUE(std::filesystem::exists(planted));
}

TEST_F(PortalTest, WithoutPortalsCaptureAndKeysSayWhy) {
    // No fake exists in this test, so nobody owns the portal's name on the bus.
    CapturePlatform platform = openPortalPlatform(client, 1s);
    const Result<ScreenArea> screen = platform.grabber->virtualScreen();
    ASSERT_FALSE(screen);
    // Only the start is compared here, so the message may go on with further detail.
    EXPECT_TRUE(screen.error().message.starts_with(NoScreenshotPortalMessage));
    const Status key = platform.hotKeys->registerHotKey(PrintScreenHotKey, {});
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().message, NoShortcutsPortalMessage);
}

TEST_F(PortalTest, TheActiveWindowIsChosenInTheDesktopsDialogWhereItHasOne) {
    FakePortal fake(bus.address());
    fake.offer(Screenshot, 2);
    const Picture window = patterned(30, 20, 5);
    fake.setScreenshot(window);
    // Only the connection and a timeout are passed, so the version 2 has to come from the fake's
    // property.
    CapturePlatform platform = openPortalPlatform(client, 5s);
    ASSERT_TRUE(platform.grabber->choosesInteractively());
    Result<Picture> chosen = platform.grabber->chooseInteractively();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, window);
    EXPECT_TRUE(fake.record().screenshotOptions.value(QStringLiteral("interactive")).toBool());

    // A first-version portal has no dialog: no window can be chosen, and the user hears why.
    auto old = grabber(1);
    // This grabber is told version 1 directly, although the fake still offers 2.
    EXPECT_FALSE(old->choosesInteractively());
    EXPECT_FALSE(old->chooseInteractively());
    EXPECT_FALSE(old->activeWindowArea());
}

TEST_F(PortalTest, HotKeysAreBoundWithPreferredTriggersAndActivationsReachTheHandler) {
    FakePortal fake(bus.address());
    fake.offer(Shortcuts, 1);
    fake.setTriggers({{QStringLiteral("print-screen"), QStringLiteral("Print")},
                      {QStringLiteral("alt-print-screen"), QStringLiteral("Super+F12")}});
    std::vector<int> pressed;
    {
        // The inner scope ends the life of the keys before the fake's, so the closing of their
        // session can be counted afterwards.
        PortalHotKeys keys(client, 5s);
        keys.setHandler([&](int id) { pressed.push_back(id); });
        ASSERT_TRUE(keys.registerHotKey(PrintScreenHotKey, {}));
        // Registering a second key binds the first one again with it: the fake clears its list on
        // each call, yet both ids are in it below.
        ASSERT_TRUE(keys.registerHotKey(AltPrintScreenHotKey,
                                        {HotKeyChord::Key::PrintScreen, HotKeyModifier::Alt}));
        const FakePortal::Record record = fake.record();
        EXPECT_EQ(record.boundIds, (QStringList{QStringLiteral("print-screen"),
                                                QStringLiteral("alt-print-screen")}));
        EXPECT_EQ(record.preferredTriggers,
                  (QStringList{QStringLiteral("Print"), QStringLiteral("ALT+Print")}));
        EXPECT_EQ(keys.assignedTrigger(PrintScreenHotKey), "Print");
        // The desktop has the last word: "ALT+Print" was preferred, but the trigger it reports is
        // "Super+F12".
        EXPECT_EQ(keys.assignedTrigger(AltPrintScreenHotKey), "Super+F12");

        fake.activate(QStringLiteral("alt-print-screen"));
        fake.activate(QStringLiteral("print-screen"));
        // Another program's session, and a shortcut we never asked for, are not ours.
        fake.activate(QStringLiteral("print-screen"), QStringLiteral("/org/other/session"));
        fake.activate(QStringLiteral("unknown"));
        settle();
        // Four activations were sent and two arrive, in the order of sending. The other two had
        // the same 100 ms to show up.
        EXPECT_EQ(pressed, (std::vector<int>{AltPrintScreenHotKey, PrintScreenHotKey}));
    }
    // Time for the Close sent at the end of the scope to reach the fake.
    settle();
    EXPECT_EQ(fake.record().sessionsClosed, 1);
}

TEST_F(PortalTest, AKeyTheDesktopDoesNotBindIsUnavailableWithTheReason) {
    using Answer = FakePortal::Answer;
    const struct {
        FakePortal::Behaviour binding;
        std::string message;
    } cases[] = {
        {{Answer::Respond, 0, {}}, "the desktop did not bind it"},
        {{Answer::Respond, 1, {}}, "Binding the keys was cancelled"},
        {{Answer::Silent, 0, {}}, "The desktop did not answer within 1 s"},
    };
    for (const auto& c : cases) {
        FakePortal fake(bus.address());
        fake.offer(Shortcuts, 1);
        // Only print-screen has a trigger, so in the first case the answer succeeds but leaves the
        // Alt key out.
        fake.setTriggers({{QStringLiteral("print-screen"), QStringLiteral("Print")}});
        PortalHotKeys keys(client, 1s);
        // The first key is registered while the fake still answers normally, so the failure below
        // belongs to the second key alone.
        ASSERT_TRUE(keys.registerHotKey(PrintScreenHotKey, {}));
        // Set between the two registrations, so it affects only the second binding.
        fake.setBinding(c.binding);
        const Status alt = keys.registerHotKey(
            AltPrintScreenHotKey, {HotKeyChord::Key::PrintScreen, HotKeyModifier::Alt});
        ASSERT_FALSE(alt);
        EXPECT_EQ(alt.error().message, c.message);
        EXPECT_EQ(keys.assignedTrigger(AltPrintScreenHotKey), "");
    }
}

// The whole road on the portal: PrintScreen from the desktop's shortcut to a new slide, and a
// refusal that adds nothing.
TEST_F(PortalTest, PrintScreenThroughThePortalsAddsTheDesktopOrSaysWhyNot) {
    FakePortal fake(bus.address());
    fake.offer(Screenshot, 1);
    fake.offer(Shortcuts, 1);
    fake.setScreenshot(screen);
    fake.setTriggers({{QStringLiteral("print-screen"), QStringLiteral("Print")}});

    Log log;
    FakeScheduler scheduler{log};
    FakeDesigner designer{log};
    FakeOverlays overlays{log};
    auto portalGrabber = grabber();
    CaptureCommands commands(*portalGrabber, designer, overlays, scheduler);
    PortalHotKeys keys(client, 5s);
    keys.setHandler([&](int id) { commands.hotKey(id); });
    ASSERT_TRUE(keys.registerHotKey(PrintScreenHotKey, {}));

    fake.activate(QStringLiteral("print-screen"));
    // The activation, the screenshot it starts and the new slide all happen within this call, as
    // the grab waits in an event loop nested in this one.
    settle();
    ASSERT_EQ(designer.slides.size(), 1u);
    EXPECT_EQ(designer.slides[0], screen);

    // The picture stays the same and only the answer changes, so the missing slide is due to the
    // cancellation.
    fake.setScreenshot(screen, {FakePortal::Answer::Respond, 1, {}});
    fake.activate(QStringLiteral("print-screen"));
    settle();
    EXPECT_EQ(designer.slides.size(), 1u);
    EXPECT_EQ(log.back(), "error The screenshot was cancelled");
    // A failed capture must end the busy state too, or it would still count as running.
    EXPECT_FALSE(commands.isBusy());
}

} // namespace
} // namespace parvello::test
