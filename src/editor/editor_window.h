#pragma once

// "Parvello Image Editor": one picture with its file, clipboard, crop, undo and view commands.
// It is the program's main window when a picture is named at start, and the designer's modal
// slide editor otherwise. The picture and its history live in PictureDocument, the drawing in
// PictureView; the window reads controls, calls them and shows the result.

#include "editor/core/picture_document.h"
#include "imaging/codec.h"
#include "settings/ini_file.h"
#include "ui/window_storage.h"

#include <QMainWindow>
#include <optional>

class QEventLoop;
class QProgressBar;
class QStatusBar;

namespace parvello {

class AnnotateActions;
class AnnotationEditor;
class EditorActions;
class EditorDialogs;
class EditorPeripherals;
class ImageCommands;
class PictureView;
class Scanner;

struct EditorServices {
    // The settings file, where the window's placement is kept in the section "TMainForm".
    IniFile& settings;
    EditorDialogs& dialogs;
    EditorPeripherals& peripherals;
    // "&Acquire" and "&Select scanner"; null when the program has no scanner support.
    Scanner* scanner = nullptr;
};

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(EditorServices services, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // The file named at start: opened when it looks like a picture, else "Unknown file format".
    void openStartupFile(const QString& path);
    // Puts a file's picture in; with makeNew, or when the file does not exist, a 300 x 300
    // canvas instead. False when the file could not be read (the user has been told).
    bool loadPicture(const QString& path, bool makeNew);

    // Shows a slide's picture modally and returns the picture when the user changed it, after the
    // window has closed; nothing when it stayed as it was.
    std::optional<Picture> editSlide(Picture picture);
    bool isEditingSlide() const { return m_slideLoop != nullptr; }
    // A second request while a slide is open: bring a minimised editor back.
    void restoreIfMinimised();
    // A captured picture replaces the one shown, as a change that Undo takes back.
    void takeCapture(Picture picture);
    // Shows "Scrolling capture" in the File menu.
    void setCaptureAvailable(bool available);

    const PictureDocument& document() const { return m_document; }
    PictureView* view() const { return ImageEnView1; }
    EditorActions& actions() const { return *m_actions; }
    ImageCommands& imageCommands() const { return *m_imageCommands; }
    AnnotationEditor& annotations() const { return *m_annotator; }
    AnnotateActions& annotateActions() const { return *m_annotateActions; }
    // The file the hidden Save writes to; empty before the first Save As.
    const QString& saveName() const { return m_saveName; }

    // The commands of the menus and buttons, also for tests.
    void open();
    bool saveAs();
    bool save();
    void cut();
    void copy();
    void paste();
    void pasteToRect();
    void armPasteToPoint();
    void crop();
    void undo();
    void redo();
    void zoomBoxChanged(const QString& text);
    void zoomToFit();
    void zoomToWidth();
    void applyToolButtons();
    // The menu refresh, run whenever a window of the program becomes active.
    void updateMenuItems();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void setVisible(bool visible) override;

private:
    void buildWindow();
    void connectCommands();
    void wireImageCommands();
    void wireAnnotations();
    void pictureReplaced();
    void showZoom();
    void showFailure(const Status& status);
    // Asks about unsaved changes in the program's own window; false when the user cancelled.
    bool confirmDiscard();
    void pressedInView(QPoint picturePoint);

    EditorServices m_services;
    PictureDocument m_document;
    EditorActions* m_actions = nullptr;
    ImageCommands* m_imageCommands = nullptr;
    AnnotationEditor* m_annotator = nullptr;
    AnnotateActions* m_annotateActions = nullptr;
    PictureView* ImageEnView1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar = nullptr;
    WindowStorage m_storage;

    QString m_startupFile;
    QString m_saveName;
    // The Exif content of the photo the picture was read from, for a JPEG saved from it.
    Bytes m_exif;
    bool pastePointArmed = false;
    bool pictureChanged = false;
    // A file is being read or written on a worker thread.
    bool m_working = false;
    QEventLoop* m_slideLoop = nullptr;
};

} // namespace parvello
