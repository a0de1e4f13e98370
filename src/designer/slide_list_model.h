#pragma once

// The presentation as the thumbnail column sees it. Every change to the slide list goes through
// this model, so the records, the full-size pictures, the thumbnails and the view stay in step,
// and the model notes whether anything changed since the presentation was last saved or opened.

#include "imaging/result.h"
#include "presentation/presentation.h"

#include <QAbstractListModel>
#include <functional>

namespace parvello {

class SlideListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SlideListModel(Presentation& presentation, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return m_rows; }
    const trslide& slide(int row) const { return m_presentation.slide(row); }
    // Reading pictures fills the store's cache but changes no slide.
    Presentation& presentation() { return m_presentation; }
    const Presentation& presentation() const { return m_presentation; }

    Status append(trslide record, Picture full, Picture thumbnail);
    // Shows the slides that the core appended to the presentation directly (adding files, the
    // add core); returns how many there were.
    int takeAppended();
    void remove(int row);
    void move(int from, int to);
    // Takes over a presentation read from a file; the old slides go to `loaded`.
    void replaceAll(Presentation& loaded);
    // Changes a record's fields; the presentation counts as changed only when a field did.
    void editSlide(int row, const std::function<void(trslide&)>& change);
    void editAllSlides(const std::function<void(trslide&)>& change);
    // An edited picture replaces the slide's: the full-size picture, its size and its thumbnail;
    // the slide then counts as centred.
    Status replacePicture(int row, Picture full, Picture thumbnail);
    // For work on the pictures that keeps the records (a save's colour reduction).
    void notePicturesChanged();

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

signals:
    void modifiedChanged(bool modified);
    void countChanged(int count);

private:
    void changed();

    Presentation& m_presentation;
    bool m_modified = false;
    // The rows the views know of; slides appended beyond them wait for takeAppended().
    int m_rows = 0;
};

} // namespace parvello
