#pragma once

// Opening and saving presentations through the file dialogs. An open reads the whole file into
// a new presentation and only then replaces the current one, so a file that fails leaves the
// designer as it was. A save or a successful open makes the presentation count as unchanged.
// Saving under a ".pdf" name writes the PDF brochure instead, and a ".html", ".mp4", ".webm" or
// ".gif" name a web show, a video or an animated GIF; each leaves the presentation itself
// unsaved.

#include "output/pdf_brochure.h"
#include "presentation/add_slide.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

class QWidget;

namespace parvello {

class DesignerDialogs;
class LongOperations;
class Progress;
class SlideListModel;

class PresentationFiles : public QObject {
    Q_OBJECT
public:
    PresentationFiles(SlideListModel& model, DesignerDialogs& dialogs, LongOperations& operations,
                      Progress& progress, std::function<AddSlideSettings()> thumbnailSettings,
                      std::function<BrochureOptions()> brochureOptions,
                      std::filesystem::path playerPath, QWidget* window);

    // The dialogs' start folders, kept in the settings.
    QString openFolder;
    QString saveFolder;
    // Whether videos and animated GIFs carry the labels in a caption bar.
    std::function<bool()> exportCaptions = [] { return true; };
    // The presentation file the slides were last opened from or saved to; empty when none.
    QString fileName;

    // Asks for a name and saves; true when the presentation was saved. A web show or a brochure
    // written instead is not the presentation, so it gives false and the slides stay unsaved.
    bool save();
    // Asks for a file and opens it; true when it replaced the presentation.
    bool open();
    // Opens the named file; true when it replaced the presentation.
    bool openFile(const QString& name);

signals:
    // The number of slides read so far.
    void openProgress(int done);
    void opened();

private:
    void writeBrochure(const QString& name);

    SlideListModel& m_model;
    DesignerDialogs& m_dialogs;
    LongOperations& m_operations;
    Progress& m_progress;
    std::function<AddSlideSettings()> m_thumbnailSettings;
    std::function<BrochureOptions()> m_brochureOptions;
    std::filesystem::path m_playerPath;
    QWidget* m_window;
};

} // namespace parvello
