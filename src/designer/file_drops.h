#pragma once

// Takes files dropped anywhere on a window, also on its text and number fields, which would
// otherwise take the file's name as text.

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace parvello {

class FileDrops : public QObject {
    Q_OBJECT
public:
    // `accepting` says whether drops are welcome at the moment.
    FileDrops(QWidget* window, std::function<bool()> accepting);

    // The local files a drop carries, in its order.
    static QStringList localFiles(const QMimeData* mime);

signals:
    void filesDropped(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_accepting;
};

} // namespace parvello
