#pragma once

// The FFT page's spectrum: shown scaled to fit, with the regions the user drags on it drawn as
// frames. Regions are kept in spectrum (picture) pixels. From the keyboard, the arrow keys move a
// frame (with Shift they size it), Return adds it as a region and Delete takes the last one back.

#include "imaging/ops/pixel_area.h"
#include "imaging/picture.h"

#include <QImage>
#include <QWidget>
#include <vector>

namespace parvello {

class SpectrumView : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumView(QWidget* parent = nullptr);

    void setSpectrum(const Picture& spectrum);
    const std::vector<PixelArea>& regions() const { return m_regions; }
    void clearRegions();
    void addRegion(const PixelArea& region);

    QSize sizeHint() const override { return {256, 192}; }

signals:
    void regionsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRectF pictureRect() const;
    QPointF toPicture(QPointF point) const;
    PixelArea areaBetween(QPointF a, QPointF b) const;

    QImage m_image;
    std::vector<PixelArea> m_regions;
    bool m_dragging = false;
    QPointF m_from;
    QPointF m_to;
    PixelArea m_keyFrame;
};

} // namespace parvello
