#pragma once

// The printer that every job goes to, and its setup: the setup kept in the file
// "PrintrSetup.cfg" beside the settings file is put back before each job, and the system's
// printer dialog changes it for the rest of the run. The file is only read; a user who wants a
// standing setup writes it (see the manual):
//
//   [Printer]
//   Name=office            the CUPS queue; the file is ignored when that queue is not installed
//   PageSize=A4            a page size key as CUPS and Qt name them: A4, Letter, Legal, A3, ...
//   Orientation=Landscape  or Portrait
//   Resolution=600         dots per inch
//   ColorMode=GrayScale    or Color
//   Copies=2

#include <QPrinter>
#include <filesystem>

class QWidget;

namespace parvello {

inline constexpr const char* PrinterSetupFileName = "PrintrSetup.cfg";

class PrinterSetup {
public:
    explicit PrinterSetup(std::filesystem::path setupFile);

    QPrinter& printer() { return m_printer; }
    const std::filesystem::path& setupFile() const { return m_setupFile; }

    static bool hasPrinters();
    // Puts the stored setup back when the file exists and names an installed printer; values
    // the file does not give, or gives wrongly, stay as they are.
    void restore();
    // The system's printer dialog for a print job, when a printer is installed; false when
    // cancelled or when there is none.
    bool execute(QWidget* parent);
    // The system's printer dialog as the setup it is here: "Printer Setup", whose "OK" keeps the
    // choice for the rest of the run. Without a printer it says so instead. False when cancelled
    // or when there is no printer.
    bool setUp(QWidget* parent);

private:
    std::filesystem::path m_setupFile;
    QPrinter m_printer;
};

} // namespace parvello
