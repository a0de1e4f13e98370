#pragma once

// A progress bar's busy mode (range 0 to 0), which the style animates while work of unknown
// length runs.

class QProgressBar;

namespace parvello {

void showBusy(QProgressBar* bar);

// Puts the bar back to a range and position once the work is done. The styles start the busy
// animation when they draw a busy bar but stop it only when they later draw progress above the
// minimum; a bar put back to its minimum would repaint an idle window for good, so the animation
// goes here.
void endBusy(QProgressBar* bar, int minimum, int maximum, int value);

} // namespace parvello
