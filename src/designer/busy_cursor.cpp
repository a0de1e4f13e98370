/*
 * Counts nested operations so that just the outermost pair pushes and pops Qt's override cursor;
 * an unmatched end is ignored.
 */
#include "designer/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace parvello {

void BusyCursor::begin() {
    if (m_depth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyCursor::end() {
    if (m_depth > 0 && --m_depth == 0)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace parvello
