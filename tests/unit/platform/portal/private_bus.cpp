/*
 * Writes a bus configuration into a temporary folder, starts dbus-daemon with it and keeps the
 * first line the daemon prints as the address. If the start fails, the constructor returns early
 * and the address stays empty. The destructor ends the daemon.
 */
#include "private_bus.h"

#include <fstream>

namespace parvello::test {

PrivateBus::PrivateBus() {
    const auto config = m_dir / "bus.conf";
    std::ofstream(config)
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)"
        << m_dir.path().string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + QString::fromStdString(config.string()),
                    QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // The condition does the waiting: it ends at a whole line or after 5 seconds without output.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    m_daemon.terminate();
    m_daemon.waitForFinished(2000);
}

} // namespace parvello::test
