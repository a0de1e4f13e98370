#pragma once

// The picture commands of the editor's "&Image" and "&Tools" menus, the two quarter-turn buttons
// and the scanner commands. Each reads its dialog, runs its operation on a copy of the picture
// on a worker thread, and puts the result into the document as one undo step; an operation that
// does not suit the picture changes nothing and leaves no step.

#include "imaging/ops/flip.h"
#include "imaging/ops/pixel_area.h"
#include "imaging/picture.h"
#include "imaging/result.h"

#include <QObject>
#include <functional>
#include <optional>

class QProgressBar;
class QWidget;

namespace parvello {

class ConvertBWDialog;
class EditorActions;
class EditorDialogs;
class EffectDialog;
class HiddenTextDialog;
class IniFile;
class PictureDocument;
class PictureView;
class ResizeDialog;
class RotateDialog;
class Scanner;
class ZoomPropertiesDialog;

struct ImageCommandContext {
    QWidget* window;
    PictureDocument& document;
    PictureView* view;
    QProgressBar* progress;
    EditorDialogs& dialogs;
    // Where the chosen scanner is remembered.
    IniFile& settings;
    // Null when the program has no scanner support.
    Scanner* scanner;
};

class ImageCommands : public QObject {
    Q_OBJECT
public:
    explicit ImageCommands(ImageCommandContext context, QObject* parent = nullptr);
    ~ImageCommands() override;

    void connectTo(EditorActions& actions);
    // A command's operation is running; the picture must stay while it does.
    bool isWorking() const { return m_working; }

    void ColorAdjust1Click();
    void Effects1Click();
    void Negative1Click();
    void Grayscale1Click();
    void Reducecolors1Click();
    void RemoveNoise1Click();
    void ConverttoBW1Click();
    void Resize1Click();
    void Resample1Click();
    void Clear1Click();
    void Rotate1Click();
    void rotClick();
    void rotcClick();
    void flip(FlipDirection direction);
    void Hiddentext1Click();
    void Zoomproperties1Click();
    void Selectscanner1Click();
    void Acquire1Click();

    RotateDialog* rotateDialog() const { return m_rotate; }
    ResizeDialog* resizeDialog() const { return m_resize; }
    ConvertBWDialog* convertBWDialog() const { return m_convertBW; }
    ZoomPropertiesDialog* zoomDialog() const { return m_zoom; }
    HiddenTextDialog* hiddenTextDialog() const { return m_hiddenText; }
    EffectDialog* effectDialog() const { return m_effects; }

signals:
    // The document's picture changed (or was replaced); the window redraws and refreshes menus.
    void pictureChanged();
    // A scan replaced the picture: the slide being edited counts as changed.
    void pictureAcquired();

private:
    enum class Progress { Reset, Keep };
    // Runs `work` on a copy of the picture away from the interface thread; when it reports a
    // change, the copy becomes the picture with one undo step. Errors reach the user.
    bool change(Progress progress, std::function<Result<bool>(Picture&)> work);
    // The same for an operation that makes a new picture from the picture as it is (no copy is
    // made for it); no picture means no change. `spare` is memory it may fill (any size).
    using MakeWork =
        std::function<Result<std::optional<Picture>>(const Picture& before, Picture& spare)>;
    bool make(Progress progress, MakeWork work);
    void showFailure(const Status& status);
    std::optional<PixelArea> selectedArea() const;
    void showEffects(std::uint16_t pages);
    // Opens the size dialog under `title` on the picture's size; true when it was confirmed.
    bool askSize(const QString& title);
    void resetProgress();

    ImageCommandContext m_context;
    RotateDialog* m_rotate;
    ResizeDialog* m_resize;
    ConvertBWDialog* m_convertBW;
    ZoomPropertiesDialog* m_zoom;
    HiddenTextDialog* m_hiddenText;
    EffectDialog* m_effects;
    bool m_working = false;
};

} // namespace parvello
