#include "designer/slide_list_model.h"

#include "ui/picture_image.h"
#include "ui/plain_message.h"

#include <utility>

namespace parvello {

SlideListModel::SlideListModel(Presentation& presentation, QObject* parent)
    : QAbstractListModel(parent), m_presentation(presentation), m_rows(presentation.count()) {}

int SlideListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant SlideListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const trslide& record = m_presentation.slide(index.row());
    switch (role) {
    case Qt::DecorationRole:
        // Made on demand: keeping a second copy of every thumbnail would double their memory.
        return toQImage(m_presentation.thumbnail(index.row()));
    case Qt::ToolTipRole:
        // Tool tips are taken for markup when they look like it; a label is shown as typed.
        return record.label.empty() ? QVariant()
                                    : plainToolTip(QString::fromStdString(record.label));
    case Qt::AccessibleTextRole: {
        QString text = tr("Slide %1 of %2").arg(index.row() + 1).arg(m_rows);
        if (!record.label.empty())
            text += QStringLiteral(", ") + QString::fromStdString(record.label);
        return text;
    }
    default:
        return {};
    }
}

Status SlideListModel::append(trslide record, Picture full, Picture thumbnail) {
    // The store may refuse the picture (a full disk), so the slide is appended first and shown
    // to the views only once it is there.
    Status added = m_presentation.append(std::move(record), std::move(full), std::move(thumbnail));
    if (added)
        takeAppended();
    return added;
}

int SlideListModel::takeAppended() {
    const int appended = m_presentation.count() - m_rows;
    if (appended <= 0)
        return 0;
    beginInsertRows({}, m_rows, m_presentation.count() - 1);
    m_rows = m_presentation.count();
    endInsertRows();
    changed();
    return appended;
}

void SlideListModel::remove(int row) {
    beginRemoveRows({}, row, row);
    m_presentation.remove(row);
    m_rows = m_presentation.count();
    endRemoveRows();
    changed();
}

void SlideListModel::move(int from, int to) {
    if (from == to)
        return;
    // Qt names the destination as the row before which the moved row lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_presentation.move(from, to);
    endMoveRows();
    changed();
}

void SlideListModel::replaceAll(Presentation& loaded) {
    beginResetModel();
    m_presentation.swap(loaded);
    m_rows = m_presentation.count();
    endResetModel();
    emit countChanged(m_rows);
}

void SlideListModel::editSlide(int row, const std::function<void(trslide&)>& change) {
    trslide& record = m_presentation.slide(row);
    const trslide before = record;
    change(record);
    if (record == before)
        return;
    emit dataChanged(index(row), index(row));
    setModified(true);
}

void SlideListModel::editAllSlides(const std::function<void(trslide&)>& change) {
    for (int row = 0; row < m_rows; ++row)
        editSlide(row, change);
}

Status SlideListModel::replacePicture(int row, Picture full, Picture thumbnail) {
    const Status replaced =
        m_presentation.replacePicture(row, std::move(full), std::move(thumbnail));
    if (!replaced)
        return replaced;
    m_presentation.slide(row).centred = 1;
    emit dataChanged(index(row), index(row));
    setModified(true);
    return {};
}

void SlideListModel::notePicturesChanged() {
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1));
}

void SlideListModel::setModified(bool modified) {
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void SlideListModel::changed() {
    emit countChanged(m_rows);
    setModified(true);
}

} // namespace parvello
