/*
 * Watches the drag and drop events of a window and its child widgets before they handle them, and
 * turns dropped local files into one filesDropped signal. Each event is judged by localFiles() and
 * then by the m_accepting callback; without local files it goes on to the widget as usual.
 */
#include "designer/file_drops.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace parvello {

// Only children that exist now and already accept drops are watched, so create this after the
// window's controls. The window owns the object as its parent.
FileDrops::FileDrops(QWidget* window, std::function<bool()> accepting)
    : QObject(window), m_accepting(std::move(accepting)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->acceptDrops())
            child->installEventFilter(this);
}

QStringList FileDrops::localFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (localFiles(drag->mimeData()).isEmpty())
            return false;
        if (m_accepting())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true even when refusing keeps a text field from taking the files itself.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        if (!m_accepting()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        emit filesDropped(files);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace parvello
