#pragma once

// The scrolling capture's bar: a small window beside the captured area with the height so far
// and how to end. It never takes the focus and never covers the area, so it is in no grab.

#include "capture/scrolling_capture.h"

#include <QPointer>

class QLabel;

namespace parvello {

class QtScrollProgress final : public ScrollProgress {
public:
    QtScrollProgress() = default;
    ~QtScrollProgress() override;
    QtScrollProgress(const QtScrollProgress&) = delete;
    QtScrollProgress& operator=(const QtScrollProgress&) = delete;

    void show(const ScreenArea& area, ScrollMode mode) override;
    void setHeight(int pixels) override;
    void hide() override;

    // The bar's text, for tests; empty while it is hidden.
    QString text() const;

private:
    QPointer<QLabel> m_bar;
    ScrollMode m_mode = ScrollMode::Automatic;
};

} // namespace parvello
