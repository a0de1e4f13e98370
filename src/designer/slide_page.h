#pragma once

// The "Slide" page: the current slide's size, storage format, duration and label. Filling it for
// a slide writes nothing back; only what the user types is reported, as whole numbers where the
// field is one, or as a rejected text.

#include "presentation/slide.h"

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace parvello {

class SlidePage : public QWidget {
    Q_OBJECT
public:
    explicit SlidePage(QWidget* parent = nullptr);

    // ShowSlideProperties.
    void showSlide(const trslide& slide);
    // Without a current slide there is nothing to show or change: the fields empty and the
    // controls off, so that nothing typed looks as if it went somewhere.
    void showNoSlide();

    // A whole decimal number with an optional sign that fits 32 bits; anything else (also an
    // empty text) is not one.
    static bool parseInteger(const QString& text, std::int32_t& value);

    QLabel* lswidth;
    QLabel* lhi;
    QCheckBox* cbxjpg;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;

signals:
    void saveAsJpegChanged(bool saveAsJpeg);
    void leftEdited(std::int32_t left);
    void topEdited(std::int32_t top);
    void durationEdited(std::int32_t duration);
    void labelEdited(const QString& label);
    // A typed text that is not a whole number; the slide keeps its value.
    void integerRejected(const QString& text);

private:
    void connectInteger(QLineEdit* edit, void (SlidePage::*signal)(std::int32_t));
    void setControlsEnabled(bool enabled);

    bool m_filling = false;
};

} // namespace parvello
