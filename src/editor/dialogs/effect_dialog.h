#pragma once

// "Previews": the effect dialog of "Color Adjust..." and "Effects...". It shows the chosen pages
// only, the picture (or the selected part) beside a live preview of the current page's effect,
// computed on a worker thread so the dialog answers while it works. A picture larger than the
// views is shown whole, shrunk to fit them, and previewed at that size. "Lock preview" keeps the
// two views scrolled together.

#include "editor/commands/effect_choice.h"
#include "editor/commands/effect_preview_scale.h"
#include "imaging/picture.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QFormLayout;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace parvello {

class PreviewWorker;
class SpectrumView;
struct PreviewResult;

class EffectDialog : public QDialog {
    Q_OBJECT
public:
    explicit EffectDialog(QWidget* parent = nullptr);
    ~EffectDialog() override;

    // Shows `pages` only (a page set as the commands pass it) over `source`; the page controls
    // keep their values from the last use, "Lock preview" starts down.
    void prepare(Picture source, std::uint16_t pages);

    // The current page with every page's settings.
    EffectChoice choice() const;
    const Picture& source() const { return *m_source; }
    // The picture as the views show it: shrunk to fit them when it is larger.
    const PreviewPicture& shown() const { return *m_shown; }
    // The last preview shown, and whether one is still being computed.
    const Picture& preview() const { return m_preview; }
    bool previewPending() const { return m_shownRequest != m_lastRequest; }
    std::vector<EffectPage> shownPages() const;
    void showPage(EffectPage page);

    QTabWidget* PageControl = nullptr;
    QToolButton* lockPreview = nullptr;
    SpectrumView* spectrum = nullptr;

signals:
    void previewShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the picture to show for the views' present size.
    void fitShownPicture();
    void refit();
    // A labelled spin box on a form whose value goes straight into `setting`, one of the
    // dialog's settings, and asks for a new preview.
    QSpinBox* addSetting(QFormLayout* form, const QString& label, int min, int max, int value,
                         int& setting);
    QWidget* makePage(EffectPage page);
    QWidget* contrastPage();
    QWidget* hsvPage();
    QWidget* hslPage();
    QWidget* rgbPage();
    QWidget* equalizationPage();
    QWidget* fftPage();
    QWidget* userFilterPage();
    QWidget* bumpMapPage();
    QWidget* lensPage();
    QWidget* wavePage();
    QWidget* morphPage();
    QWidget* rotatePage();
    void requestPreview();
    void previewFinished(const PreviewResult& result);
    void syncScroll(QScrollArea* from, QScrollArea* to);

    std::shared_ptr<const Picture> m_source;
    std::shared_ptr<const PreviewPicture> m_shown;
    QSize m_shownRoom;
    QTimer* m_refit = nullptr;
    Picture m_preview;
    EffectChoice m_choice;
    std::vector<std::pair<EffectPage, QWidget*>> m_pages;
    QScrollArea* m_sourceArea = nullptr;
    QScrollArea* m_previewArea = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_previewLabel = nullptr;
    QLabel* m_status = nullptr;
    PreviewWorker* m_worker = nullptr;
    std::uint64_t m_lastRequest = 0;
    std::uint64_t m_shownRequest = 0;
    bool m_preparing = false;
};

} // namespace parvello
