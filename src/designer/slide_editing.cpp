/*
 * Connects the slide page, the thumbnail view and the slide model. Edits on the page go through
 * editCurrent() to the slide at the view's current row, and selections travel the other way,
 * through slideSelected() to the page and the count label. Deleting and moving change the model
 * first and then select a row again, so that page and view match the new order.
 */
#include "designer/slide_editing.h"

#include "designer/slide_list_model.h"
#include "designer/slide_page.h"
#include "designer/thumbnail_view.h"
#include "ui/picture_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>

namespace parvello {

SlideEditing::SlideEditing(SlideListModel& model, ThumbnailView* view, SlidePage* page,
                           QLabel* count, std::function<void(const QString&)> reject,
                           QObject* parent)
    : QObject(parent), m_model(model), m_view(view), m_page(page), m_count(count) {
    connect(page, &SlidePage::saveAsJpegChanged, this, [this](bool checked) {
        editCurrent([checked](trslide& s) { s.saveAsJpeg = checked ? 1 : 0; });
    });
    connect(page, &SlidePage::leftEdited, this,
            [this](std::int32_t value) { editCurrent([value](trslide& s) { s.left = value; }); });
    connect(page, &SlidePage::topEdited, this,
            [this](std::int32_t value) { editCurrent([value](trslide& s) { s.top = value; }); });
    connect(page, &SlidePage::durationEdited, this, [this](std::int32_t value) {
        editCurrent([value](trslide& s) { s.duration = value; });
    });
    connect(page, &SlidePage::labelEdited, this, [this](const QString& text) {
        const std::string label = text.toStdString();
        // The lambda borrows label, which lives only until this handler returns, so the change has
        // to be applied within the call.
        editCurrent([&label](trslide& s) { s.label = label; });
    });
    connect(&model, &SlideListModel::countChanged, this, [this](int count) {
        if (count == 0)
            m_page->showNoSlide();
    });
    connect(page, &SlidePage::integerRejected, this,
            [reject = std::move(reject)](const QString& text) {
                if (reject)
                    reject(integerMessage(text));
            });
}

QString SlideEditing::integerMessage(const QString& text) {
    return tr("'%1' is not a valid integer value").arg(text);
}

void SlideEditing::slideSelected(int row) {
    if (row < 0 || row >= m_model.count())
        return;
    // Rows count from 0 and the label from 1: row 0 of 5 slides reads \"1 of 5\".
    m_count->setText(tr("%1 of %2").arg(row + 1).arg(m_model.count()));
    m_page->showSlide(m_model.slide(row));
}

// Fills the page itself, so the result does not depend on the view announcing the new selection.
void SlideEditing::selectSlide(int row) {
    m_view->selectOnly(row);
    slideSelected(row);
}

void SlideEditing::showCount() {
    m_count->setText(QString::number(m_model.count()));
}

void SlideEditing::editCurrent(const std::function<void(trslide&)>& change) {
    const int row = m_view->currentRow();
    // With no current slide an edit on the page is dropped.
    if (row < 0 || row >= m_model.count())
        return;
    m_model.editSlide(row, change);
}

void SlideEditing::deleteSelected() {
    const QList<int> rows = m_view->selectedRows();
    if (rows.isEmpty())
        return;
    // rows is a copy, so it survives clearing the selection. It must be in ascending order, for
    // the loop and for first() below.
    m_view->selectionModel()->clearSelection();
    // From the last down, so the lower rows keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_model.remove(*it);
    const int lowest = rows.first();
    // The slide that moved up into the lowest deleted row is selected. Deleting rows 1 and 3 of 5
    // selects row 1, formerly row 2; deleting rows 3 and 4 leaves 3 slides and nothing at row 3,
    // so the page is cleared.
    if (lowest < m_model.count()) {
        selectSlide(lowest);
    } else {
        m_view->selectOnly(-1);
        m_page->showNoSlide();
    }
    // Comes last because selectSlide() has just written \"n of m\" into the same label.
    showCount();
}

void SlideEditing::moveCurrent(int step) {
    const int from = m_view->currentRow();
    const int to = from + step;
    // from needs its own test: with no current row it is -1, and a step of 1 would give a valid
    // looking 0.
    if (from < 0 || to < 0 || to >= m_model.count())
        return;
    m_model.move(from, to);
    m_view->selectOnly(to, QAbstractItemView::PositionAtCenter);
    slideSelected(to);
}

void SlideEditing::setAllSaveAsJpeg(bool saveAsJpeg) {
    m_model.editAllSlides([saveAsJpeg](trslide& s) { s.saveAsJpeg = saveAsJpeg ? 1 : 0; });
}

void SlideEditing::setAllDurations(std::int32_t duration) {
    m_model.editAllSlides([duration](trslide& s) { s.duration = duration; });
}

// Returns an error text to show, or an empty string when the picture was copied or no slide is
// current.
QString SlideEditing::copyToClipboard() {
    const int row = m_view->currentRow();
    if (row < 0 || row >= m_model.count())
        return {};
    auto picture = m_model.presentation().picture(row);
    if (!picture)
        return QString::fromStdString(picture.error().message);
    QGuiApplication::clipboard()->setImage(toQImage(**picture));
    return {};
}

} // namespace parvello
