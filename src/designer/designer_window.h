#pragma once

// The designer: the slide list with its thumbnail column, the property pages, the commands and
// the notification-area icon. It wires small parts together; the work is theirs.

#include "capture/steps_recording.h"
#include "designer/capture_kind.h"
#include "designer/long_operation.h"
#include "designer/progress.h"
#include "imaging/picture.h"
#include "output/pdf_brochure.h"
#include "presentation/add_slide.h"
#include "presentation/presentation.h"
#include "presentation/work_journal.h"
#include "settings/colour.h"
#include "settings/ini_file.h"
#include "ui/window_storage.h"

#include <QMainWindow>
#include <filesystem>
#include <memory>

class QProgressBar;
class QSessionManager;
class QTabWidget;
class QTimer;
class QToolBar;

namespace parvello {

class DesignerActions;
class DesignerDialogs;
class CountdownBadge;
class DesignerTray;
class OptionsPage;
class PresentationFiles;
class Printing;
class PresentationPage;
class Scanner;
class ShowPlayer;
class SlideAdding;
class StepSlides;
class SlideEditing;
class SlideListModel;
class SlideEditor;
class SlideMailing;
class SlidePrinting;
class SlidePage;
class StatusLabel;
class ThumbnailView;
class UnsavedWork;

struct DesignerServices {
    // The settings file; read when the window is made and written when it goes.
    IniFile& settings;
    DesignerDialogs& dialogs;
    // Null when no scanner support is built in.
    Scanner* scanner = nullptr;
    // The player put in front of self-running presentations.
    std::filesystem::path playerPath;
    // The HTML manual.
    QString helpFile;
    // Without a notification area the window stays reachable: it starts visible and its close
    // box asks whether to quit.
    bool trayAvailable = true;
    // Shows a slide's picture in the picture editor; null where there is none.
    SlideEditor* slideEditor = nullptr;
    // Printing slides; "Print Slide(s)" stays off without it.
    Printing* printing = nullptr;
    // Where mailed slides are written: a folder of the user's own (mailFolderPath()).
    std::filesystem::path mailFolder;
    // Where unsaved work is kept as it changes (workingCopyRoot()); empty keeps none.
    std::filesystem::path workingCopyRoot;
};

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DesignerWindow(DesignerServices services, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // Shows the notification-area icon, or the window where there is no notification area.
    void start();
    // Offers back, newest first, the slides that designers left unsaved when they ended
    // without asking; the window comes up to ask.
    void offerUnsavedWork();

    SlideListModel& model() { return *m_model; }
    // The print grid, the PrintScreen choice and the remembered capture area.
    OptionsPage* optionsPage() const { return m_optionsPage; }
    // A long operation runs, or the editor holds a slide: the list must not change meanwhile.
    bool isBusy() const { return m_operations.isRunning() || m_editingSlide; }
    bool isEditingSlide() const { return m_editingSlide; }
    bool isExiting() const { return m_exiting; }
    bool hasUnsavedChanges() const;
    // Capture entries stay switched off until a capture service is connected.
    void setCaptureAvailable(bool available);
    // Counts a delayed capture down in the notification-area hint; 0 ends the count.
    void showCaptureCountdown(int secondsLeft);
    // A passing note in the status line beside the progress bar; it goes after a few seconds.
    void showStatusMessage(const QString& text);
    QString statusMessage() const;
    // A recorded step for the end of the list; its slide is made on a thread of its own.
    void addStepSlide(RecordedStep step);
    void relabelStepSlide(int number, const std::string& label);
    // Recorded steps not yet in the list.
    int stepSlidesWaiting() const;
    // Recording steps began or goes on (the designer steps aside and the icon and menus say
    // so), or ended (the designer comes back if it had to step aside).
    void showRecordingSteps(bool recording, int steps);
    // Brings the window back after a capture, with the keyboard on the slides, where the new
    // slide is the current one.
    void restoreAfterCapture();
    // The controls' values that shape new slides.
    AddSlideSettings addSlideSettings() const;
    // Made once and reused for every show.
    ShowPlayer* showPlayer() const { return m_show; }
    // The Options page's grid and scaling, as the PDF brochure reads them.
    BrochureOptions brochureOptions() const;

    void setVisible(bool visible) override;

public slots:
    // Another program asked for the clipboard picture as a slide; it is read 100 ms later, after
    // the request has been answered.
    void requestClipboardAdd();
    // A second start of the designer: come to the front.
    void bringToFront();
    void hideOrShow();
    // A notification area appeared or went away: the icon goes there when it can, and without
    // one the window stays reachable.
    void setTrayAvailable(bool available);
    // The exit action: asks about unsaved changes, then ends the program.
    void exitProgram();
    // The system ends the program and nobody can be asked: the window no longer refuses to
    // close, so the application can quit.
    void endWithoutAsking();
    void addFiles(const QStringList& files);
    // A picture from a capture; becomes the current slide.
    void addPicture(parvello::Picture picture);
    void pasteFromClipboard();
    void acquire();
    // "View Slide": the current slide's picture in the editor, written back when it changed.
    void viewCurrentSlide();
    void openPresentation();
    // A presentation handed over from the command line or another start: the window comes to
    // the front and opens it once no long operation or dialog is in the way.
    void openPresentationFile(const QString& path);
    bool savePresentation();
    // Plays the slides full-screen; an empty list opens nothing.
    void playShow();

signals:
    void captureRequested(parvello::CaptureKind kind);
    // "Record Steps" or its "Stop" from the menus or the notification area.
    void stepsRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void connectCommands();
    void loadSettings();
    // Writes a kept control value soon, so that showing the window brings back the newest.
    void storeValue(const std::string& key);
    void saveSettings();
    void setBackground(Colour colour);
    void updateCommands();
    // Asks about unsaved changes; false when the user cancelled (or the save did not happen).
    bool confirmDiscard();
    // Everything the exit action does before the window closes; false when the user cancelled.
    bool prepareExit();
    void commitData(QSessionManager& manager);
    // Marks the program as ending: the icon goes and the placement is written.
    void finishRun();
    void openHelp();
    bool restoreUnsavedWork(const std::filesystem::path& folder);
    // The values kept with unsaved work, and putting them back.
    JournalSettings journalSettings() const;
    void applyJournalSettings(const JournalSettings& settings);
    // Opens a handed-over presentation as soon as no long operation or dialog is in the way.
    void openWhenFree(const QString& path);

    DesignerServices m_services;
    Presentation m_presentation;
    SlideListModel* m_model;
    LongOperations m_operations;

    DesignerActions* m_actions = nullptr;
    ThumbnailView* mv = nullptr;
    QTabWidget* PageControl1 = nullptr;
    PresentationPage* m_presentationPage = nullptr;
    SlidePage* m_slidePage = nullptr;
    OptionsPage* m_optionsPage = nullptr;
    QToolBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    StatusLabel* lstatus = nullptr;
    QTimer* m_statusTimer = nullptr;
    QTimer* m_storeTimer = nullptr;
    QTimer* Timer1 = nullptr;
    DesignerTray* m_tray = nullptr;
    // A top-level window of its own: a window manager minimises a child window with its parent.
    std::unique_ptr<CountdownBadge> m_countdownBadge;

    Progress m_progress{nullptr};
    SlideEditing* m_editing = nullptr;
    SlideAdding* m_adding = nullptr;
    StepSlides* m_stepSlides = nullptr;
    PresentationFiles* m_files = nullptr;
    ShowPlayer* m_show = nullptr;
    SlideMailing* m_mailing = nullptr;
    SlidePrinting* m_printing = nullptr;
    UnsavedWork* m_unsaved = nullptr;
    WindowStorage m_storage;

    Colour m_background = colours::BtnFace;
    bool m_captureAvailable = false;
    bool m_recordingSteps = false;
    // The designer was on screen when recording began, and comes back when it ends.
    bool m_shownBeforeSteps = false;
    bool m_editingSlide = false;
    bool m_exiting = false;
    bool m_finished = false;
};

} // namespace parvello
