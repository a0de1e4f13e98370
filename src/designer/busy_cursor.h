#pragma once

// The hourglass during long operations. Operations nest (a save asked for by the unsaved-changes
// question of an open), so a counter decides: the first begin shows it, the last end removes it.

namespace parvello {

class BusyCursor {
public:
    void begin();
    void end();
    bool isBusy() const { return m_depth > 0; }

private:
    int m_depth = 0;
};

// Shows the hourglass for as long as it lives, however the operation ends.
class BusyScope {
public:
    explicit BusyScope(BusyCursor& cursor) : m_cursor(cursor) { m_cursor.begin(); }
    ~BusyScope() { m_cursor.end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyCursor& m_cursor;
};

} // namespace parvello
