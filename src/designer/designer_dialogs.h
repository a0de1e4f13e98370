#pragma once

// Everything the designer asks the user or tells them, behind one interface, so the window's
// logic runs in tests with scripted answers instead of real dialogs.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace parvello {

enum class UnsavedChoice { Save, Discard, Cancel };
// What to do with slides a designer left unsaved when it ended: bring them back, throw them
// away, or ask again at the next start.
enum class RecoverChoice { Restore, Discard, Later };

class DesignerDialogs {
public:
    virtual ~DesignerDialogs() = default;

    // Picture files to add as slides, in the order chosen; empty when cancelled.
    virtual QStringList picturesToAdd(QWidget* parent) = 0;
    // A presentation to open, starting in `folder`; empty when cancelled.
    virtual QString presentationToOpen(QWidget* parent, const QString& folder) = 0;
    // A name to save under, starting in `folder`; the dialog has already asked before
    // overwriting. Empty when cancelled.
    virtual QString presentationToSave(QWidget* parent, const QString& folder) = 0;
    // The presentation has changes that would be lost.
    virtual UnsavedChoice askUnsaved(QWidget* parent) = 0;
    // A designer ended without saving `slides` slides, last changed at `lastChange`.
    virtual RecoverChoice askRecover(QWidget* parent, int slides, const QDateTime& lastChange) = 0;
    // Without a notification area, closing the window would leave nothing to come back to.
    virtual bool askQuit(QWidget* parent) = 0;
    virtual std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial) = 0;
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& text) = 0;
};

} // namespace parvello
