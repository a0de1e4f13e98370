#pragma once

// Everything the editor asks the user or tells them, behind one interface, so the window's
// logic runs in tests with scripted answers.

#include <QString>

class QWidget;

namespace parvello {

enum class SaveChoice { Save, Discard, Cancel };

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;

    // A picture file to open; empty when cancelled.
    virtual QString pictureToOpen(QWidget* parent) = 0;
    // A name to save under, starting at `suggested`; the dialog has already asked before
    // overwriting. Empty when cancelled.
    virtual QString pictureToSave(QWidget* parent, const QString& suggested) = 0;
    // The picture has changes that would be lost.
    virtual SaveChoice askSaveChanges(QWidget* parent) = 0;
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& text) = 0;
};

} // namespace parvello
