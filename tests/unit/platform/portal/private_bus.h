#pragma once

// A D-Bus daemon of the test's own, with no services it could start by itself, so a test decides
// alone which portals exist.

#include "support/temp_dir.h"

#include <QProcess>
#include <QString>

namespace parvello::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return m_address; }

private:
    TempDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace parvello::test
