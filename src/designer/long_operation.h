#pragma once

// Open, save and adding files let the window repaint and take input while they run. Commands
// that change the slide list must then wait: this class counts the running operations and says
// when the first starts and the last ends, so the window can switch those commands off and on.
// Every operation also shows the busy cursor.

#include "designer/busy_cursor.h"

#include <QObject>

namespace parvello {

class LongOperations : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRunning() const { return m_running > 0; }
    BusyCursor& busyCursor() { return m_cursor; }

    void begin();
    void end();

signals:
    void runningChanged(bool running);

private:
    int m_running = 0;
    BusyCursor m_cursor;
};

class LongOperation {
public:
    explicit LongOperation(LongOperations& operations) : m_operations(operations) {
        m_operations.begin();
    }
    ~LongOperation() { m_operations.end(); }
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

private:
    LongOperations& m_operations;
};

} // namespace parvello
