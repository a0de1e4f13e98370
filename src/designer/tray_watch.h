#pragma once

// Whether a notification area is there to hold the program's icon. Qt tells nobody when one
// appears (a panel started after the program) or goes away (a panel that crashed), so this asks
// now and then and reports each change.

#include <QObject>
#include <chrono>
#include <functional>

class QTimer;

namespace parvello {

class TrayWatch : public QObject {
    Q_OBJECT
public:
    // `probe` answers whether a notification area is there now.
    TrayWatch(std::function<bool()> probe, std::chrono::milliseconds interval,
              QObject* parent = nullptr);

    bool isAvailable() const { return m_available; }

signals:
    void availabilityChanged(bool available);

private:
    void check();

    std::function<bool()> m_probe;
    QTimer* m_timer;
    bool m_available;
};

} // namespace parvello
