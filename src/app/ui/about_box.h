#pragma once

// "&Help" > "&About": the program's name and version.

#include <QDialog>

namespace parvello {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace parvello
