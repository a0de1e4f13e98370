#pragma once

// The commands that change slides already in the list: delete, move, the property edits of the
// "Slide" page, the commands on all slides and copying a slide's picture. They act on the
// current slide (the current thumbnail) or on the selected slides, and do nothing without one.

#include "presentation/slide.h"

#include <QObject>
#include <cstdint>
#include <functional>

class QLabel;

namespace parvello {

class SlideListModel;
class SlidePage;
class ThumbnailView;

class SlideEditing : public QObject {
    Q_OBJECT
public:
    // `reject` shows the message for a typed text that is not a whole number.
    SlideEditing(SlideListModel& model, ThumbnailView* view, SlidePage* page, QLabel* count,
                 std::function<void(const QString&)> reject, QObject* parent = nullptr);

    // mvImageSelect: the count label reads "k of n" and the page shows the slide.
    void slideSelected(int row);
    // Makes a slide the current and only selected one and shows it.
    void selectSlide(int row);
    void showCount();

    void deleteSelected();
    void moveCurrent(int step);
    void setAllSaveAsJpeg(bool saveAsJpeg);
    void setAllDurations(std::int32_t duration);
    // Puts the current slide's full-size picture on the clipboard; fails with a message when
    // the picture cannot be read back.
    QString copyToClipboard();

    // "'%s' is not a valid integer value".
    static QString integerMessage(const QString& text);

private:
    void editCurrent(const std::function<void(trslide&)>& change);

    SlideListModel& m_model;
    ThumbnailView* m_view;
    SlidePage* m_page;
    QLabel* m_count;
};

} // namespace parvello
