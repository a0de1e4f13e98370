#pragma once

// The designer's dialogs on screen: Qt's file and colour dialogs and message boxes.

#include "designer/designer_dialogs.h"

namespace parvello {

class QtDesignerDialogs : public DesignerDialogs {
public:
    // The filter lists, in the order the dialogs offer them.
    static QStringList pictureFilters();
    static QStringList openFilters();
    static QStringList saveFilters();

    QStringList picturesToAdd(QWidget* parent) override;
    QString presentationToOpen(QWidget* parent, const QString& folder) override;
    QString presentationToSave(QWidget* parent, const QString& folder) override;
    UnsavedChoice askUnsaved(QWidget* parent) override;
    RecoverChoice askRecover(QWidget* parent, int slides, const QDateTime& lastChange) override;
    // The question askRecover asks.
    static QString recoverQuestion(int slides, const QDateTime& lastChange);
    bool askQuit(QWidget* parent) override;
    std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial) override;
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;

private:
    QString m_pictureFolder;
};

} // namespace parvello
