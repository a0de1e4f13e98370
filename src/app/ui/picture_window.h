#pragma once

// The window of a start with a picture file: the picture, as it is, in a scrolled view.

#include <QMainWindow>

class QLabel;

namespace parvello {

class PictureWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PictureWindow(QWidget* parent = nullptr);

    // Shows the picture; on failure the message says why and the window stays empty.
    bool open(const QString& path, QString& message);

private:
    QLabel* m_picture;
};

} // namespace parvello
