#pragma once

// The editor's way to the printer and to the desktop's file associations. The window calls these
// and nothing else, so the print and association dialogs plug in here.

class QWidget;

namespace parvello {

class Picture;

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

// Until printing and associations are built, each command says so plainly.
class UnavailablePeripherals : public EditorPeripherals {
public:
    void printerSetup(QWidget* parent) override;
    void print(QWidget* parent, const Picture& picture) override;
    void associate(QWidget* parent) override;
};

} // namespace parvello
