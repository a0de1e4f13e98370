#pragma once

// The editor's dialogs as the user sees them: Qt's file dialogs with the editor's filter lists,
// and message boxes.

#include "editor/editor_dialogs.h"

namespace parvello {

// The open dialog's filter list, one entry per line of a Qt name filter.
QStringList openPictureFilters();
QStringList savePictureFilters();
// The extension a save filter stands for (".jpg" for "JPEG Bitmap (JPG) (*.jpg)").
QString extensionOfFilter(const QString& filter);

class QtEditorDialogs : public EditorDialogs {
public:
    QString pictureToOpen(QWidget* parent) override;
    QString pictureToSave(QWidget* parent, const QString& suggested) override;
    SaveChoice askSaveChanges(QWidget* parent) override;
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
};

} // namespace parvello
