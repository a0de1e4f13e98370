/*
 * Nested operations are counted, and runningChanged is emitted only when the count leaves or
 * returns to zero.
 */
#include "designer/long_operation.h"

namespace parvello {

void LongOperations::begin() {
    m_cursor.begin();
    if (m_running++ == 0)
        emit runningChanged(true);
}

void LongOperations::end() {
    if (m_running > 0 && --m_running == 0)
        emit runningChanged(false);
    m_cursor.end();
}

} // namespace parvello
