#pragma once

// What the designer and the editor ask of printing, behind one interface so that their logic
// runs in tests without real dialogs.

#include "imaging/picture.h"

class QPrinter;
class QWidget;

namespace parvello {

class Printing {
public:
    virtual ~Printing() = default;

    // The stored setup put back, then the system's printer dialog: the printer to print on, or
    // null when the user cancelled or no printer is installed.
    virtual QPrinter* choosePrinter(QWidget* parent) = 0;
    // The stored setup put back, then the print dialog on the picture; it prints on "OK".
    virtual void printPicture(QWidget* parent, const Picture& picture) = 0;
    // "Printer setup": the system's printer dialog, for the rest of the run.
    virtual void setUpPrinter(QWidget* parent) = 0;
};

} // namespace parvello
