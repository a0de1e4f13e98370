#pragma once

// Adding slides from picture files (the open dialog or a drop) and from a picture in hand (the
// clipboard, a scanner, a capture). Each new slide is shown at once and becomes the current one.

#include "presentation/add_slide.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace parvello {

class LongOperations;
class Progress;
class SlideListModel;

class SlideAdding : public QObject {
    Q_OBJECT
public:
    // `settings` reads the designer's controls at the moment a slide is made.
    SlideAdding(SlideListModel& model, std::function<AddSlideSettings()> settings,
                LongOperations& operations, Progress& progress, QObject* parent = nullptr);

    // Adds the readable files in order; the others are skipped and reported.
    AddFilesReport addFiles(const QStringList& files);
    Status addPicture(Picture picture);

    // One message that names every skipped file and why.
    static QString skippedMessage(const std::vector<SkippedFile>& skipped);

signals:
    // A slide was appended and is now the last; the window makes it current.
    void slideAdded(int row);

private:
    SlideListModel& m_model;
    std::function<AddSlideSettings()> m_settings;
    LongOperations& m_operations;
    Progress& m_progress;
};

} // namespace parvello
