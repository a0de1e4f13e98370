#pragma once

// A log-off without a session manager, or a plain `kill`, ends the program with a signal. Turning
// SIGTERM, SIGHUP and SIGINT into an ordinary quit lets the designer write its settings on the
// way out, as it does when the user exits.

#include <QObject>

class QSocketNotifier;

namespace parvello {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace parvello
