#pragma once

// What the editor hands to the printing and desktop dialogs, behind one interface so that the
// window's tests run without printers or the user's desktop files.

class QWidget;

namespace parvello {

class Picture;
class Printing;

class EditorPeripherals {
public:
    virtual ~EditorPeripherals() = default;
    // "Printer &setup"
    virtual void printerSetup(QWidget* parent) = 0;
    // "&Print": the picture as the editor holds it.
    virtual void print(QWidget* parent, const Picture& picture) = 0;
    // "&Associate with image file type"
    virtual void associate(QWidget* parent) = 0;
};

// The real dialogs: the print dialog and printer setup shared with the designer, and the
// file-type association dialog over the user's own desktop folders.
class DialogPeripherals : public EditorPeripherals {
public:
    explicit DialogPeripherals(Printing& printing) : m_printing(printing) {}

    void printerSetup(QWidget* parent) override;
    void print(QWidget* parent, const Picture& picture) override;
    void associate(QWidget* parent) override;

private:
    Printing& m_printing;
};

} // namespace parvello
