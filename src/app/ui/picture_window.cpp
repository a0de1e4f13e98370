/*
 * Shows one picture through a label inside a scroll area. The constructor sets up the empty view,
 * and open() then reads a file, converts it and puts it on the label.
 */
#include "app/ui/picture_window.h"

#include "imaging/codec.h"
#include "ui/icons.h"
#include "ui/picture_image.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

namespace parvello {

PictureWindow::PictureWindow(QWidget* parent) : QMainWindow(parent), m_picture(new QLabel) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(tr("Parvello Image Editor"));
    setWindowIcon(programIcon());
    m_picture->setObjectName(QStringLiteral("ImageEnView1"));
    m_picture->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of the label, which was created without a parent.
    scroll->setWidget(m_picture);
    // Lets the label fill a larger view, so a small picture sits centred.
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    setCentralWidget(scroll);
    resize(800, 600);
}

bool PictureWindow::open(const QString& path, QString& message) {
    const QFileInfo file(path);
    // The title names the file even when reading it fails.
    setWindowTitle(file.fileName() + QStringLiteral(" - ") + tr("Parvello Image Editor"));
    auto picture = readPictureFile(path.toStdString());
    if (!picture) {
        message = QString::fromStdString(picture.error().message);
        return false;
    }
    m_picture->setPixmap(QPixmap::fromImage(toQImage(*picture)));
    m_picture->setAccessibleName(file.fileName());
    return true;
}

} // namespace parvello
