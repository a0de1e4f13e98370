#pragma once

// Printing with the real dialogs: the printer setup and the one print dialog of the program,
// made when first needed and kept, so that it keeps its state between uses.

#include "editor/print/printing.h"

#include <memory>

namespace parvello {

class IniFile;
class PicturePrintDialog;
class PrinterSetup;

class DialogPrinting final : public Printing {
public:
    DialogPrinting(PrinterSetup& setup, IniFile& settings);
    ~DialogPrinting() override;

    QPrinter* choosePrinter(QWidget* parent) override;
    void printPicture(QWidget* parent, const Picture& picture) override;
    void setUpPrinter(QWidget* parent) override;

private:
    PrinterSetup& m_setup;
    IniFile& m_settings;
    std::unique_ptr<PicturePrintDialog> m_dialog;
};

} // namespace parvello
