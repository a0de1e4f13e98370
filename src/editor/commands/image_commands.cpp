/*
 * Carries out the picture commands of the menus and tool buttons: each asks for its settings where
 * it has any, then hands the work to make() or change(). make() flattens annotations, runs the
 * work through runPictureWork(), stores the result in the document and emits pictureChanged.
 * change() sits on top of it for operations that edit a copy in place. Work reports failure as an
 * error and "nothing to do" as an empty result, and in both cases the document's picture is not
 * replaced. Scanning skips make() and stores its picture in the document directly. While work or a
 * scanner call runs, m_working is true.
 */
#include "editor/commands/image_commands.h"

#include "editor/commands/effect_choice.h"
#include "editor/commands/work_runner.h"
#include "editor/core/picture_document.h"
#include "editor/dialogs/convert_bw_dialog.h"
#include "editor/dialogs/effect_dialog.h"
#include "editor/dialogs/hidden_text_dialog.h"
#include "editor/dialogs/resize_dialog.h"
#include "editor/dialogs/rotate_dialog.h"
#include "editor/dialogs/scanner_dialog.h"
#include "editor/dialogs/zoom_properties_dialog.h"
#include "editor/editor_actions.h"
#include "editor/editor_dialogs.h"
#include "editor/picture_view.h"
#include "imaging/ops/black_and_white.h"
#include "imaging/ops/canvas.h"
#include "imaging/ops/dialog_arithmetic.h"
#include "imaging/ops/effect_pages.h"
#include "imaging/ops/hidden_data.h"
#include "imaging/ops/remove_noise.h"
#include "imaging/ops/rotate.h"
#include "imaging/ops/sizing.h"
#include "imaging/ops/tone.h"
#include "settings/scanner_choice.h"
#include "ui/scanning.h"

#include <QAction>
#include <QInputDialog>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <future>

namespace parvello {

namespace {

constexpr Rgb White{255, 255, 255};

QString text(const Error& error) {
    return QString::fromStdString(error.message);
}

// The new picture an operation made, as a change.
Result<std::optional<Picture>> made(Result<Picture> picture) {
    // An error is passed on as an error, never as an empty optional, because make() reads an empty
    // optional as "no change" and shows no message.
    if (!picture)
        return picture.error();
    return std::optional<Picture>(std::move(*picture));
}

} // namespace

ImageCommands::ImageCommands(ImageCommandContext context, QObject* parent)
    : QObject(parent), m_context(context), m_rotate(new RotateDialog(context.window)),
      m_resize(new ResizeDialog(context.window)), m_convertBW(new ConvertBWDialog(context.window)),
      m_zoom(new ZoomPropertiesDialog(context.window)),
      m_effects(new EffectDialog(context.window)) {
    // A number that does not fit its field is told like every other message of the editor.
    for (NumberDialog* dialog :
         std::initializer_list<NumberDialog*>{m_rotate, m_resize, m_convertBW})
        dialog->setRefusal([&dialogs = m_context.dialogs](QWidget* parent, const QString& message) {
            // The dialogs object is captured by reference, so it has to outlive the number dialogs
            // that hold this handler.
            dialogs.error(parent, message);
        });
    const PictureDocument& document = m_context.document;
    // The hidden text dialog reaches the picture only through these three functions. They ask the
    // document for its picture at each call, so they see the current one rather than the one
    // present at construction. The document must outlive them.
    m_hiddenText = new HiddenTextDialog(
        HiddenTextAccess{
            [&document] { return hiddenCapacity(document.picture()); },
            [&document] {
                // A picture from which no hidden data can be read gives an empty list of bytes.
                return readHiddenData(document.picture()).value_or(std::vector<std::uint8_t>());
            },
            [this](const std::vector<std::uint8_t>& bytes) {
                // Writing goes through change(), so it is stored like any other edit and a failure
                // is shown there. Capturing bytes by reference is sound because change() returns
                // only after the work is done.
                change(Progress::Keep,
                       [&bytes](Picture& picture) { return writeHiddenData(picture, bytes); });
            }},
        context.window);
}

ImageCommands::~ImageCommands() = default;

void ImageCommands::connectTo(EditorActions& a) {
    connect(a.ColorAdjust1, &QAction::triggered, this, &ImageCommands::ColorAdjust1Click);
    connect(a.Effects1, &QAction::triggered, this, &ImageCommands::Effects1Click);
    connect(a.Negative1, &QAction::triggered, this, &ImageCommands::Negative1Click);
    connect(a.Grayscale1, &QAction::triggered, this, &ImageCommands::Grayscale1Click);
    connect(a.Reducecolors1, &QAction::triggered, this, &ImageCommands::Reducecolors1Click);
    connect(a.RemoveNoise1, &QAction::triggered, this, &ImageCommands::RemoveNoise1Click);
    connect(a.ConverttoBW1, &QAction::triggered, this, &ImageCommands::ConverttoBW1Click);
    connect(a.Resize1, &QAction::triggered, this, &ImageCommands::Resize1Click);
    connect(a.Resample1, &QAction::triggered, this, &ImageCommands::Resample1Click);
    connect(a.Clear1, &QAction::triggered, this, &ImageCommands::Clear1Click);
    connect(a.Rotate1, &QAction::triggered, this, &ImageCommands::Rotate1Click);
    connect(a.rotateLeft, &QAction::triggered, this, &ImageCommands::rotClick);
    connect(a.rotateRight, &QAction::triggered, this, &ImageCommands::rotcClick);
    connect(a.Verticalflip1, &QAction::triggered, this, [this] { flip(FlipDirection::Vertical); });
    connect(a.Horizontalflip1, &QAction::triggered, this,
            [this] { flip(FlipDirection::Horizontal); });
    connect(a.Hiddentext1, &QAction::triggered, this, &ImageCommands::Hiddentext1Click);
    connect(a.Zoomproperties1, &QAction::triggered, this, &ImageCommands::Zoomproperties1Click);
    connect(a.Selectscanner1, &QAction::triggered, this, &ImageCommands::Selectscanner1Click);
    connect(a.Acquire1, &QAction::triggered, this, &ImageCommands::Acquire1Click);
    // Both scan actions lead to the same slot.
    connect(a.scan, &QAction::triggered, this, &ImageCommands::Acquire1Click);
}

// Adapts an in-place operation to make(). The work gets a full copy and returns true when it
// altered it, false when the result should be dropped, or an error. The copy is assigned into the
// spare buffer that make() supplies, so the picture being replaced is not touched by the
// operation.
bool ImageCommands::change(Progress progress, std::function<Result<bool>(Picture&)> work) {
    return make(progress,
                [&work](const Picture& before, Picture& copy) -> Result<std::optional<Picture>> {
                    // Into memory in use already where there is some: fresh memory costs more to
                    // touch.
                    copy = before;
                    Result<bool> changed = work(copy);
                    if (!changed)
                        return changed.error();
                    if (!*changed)
                        return std::optional<Picture>();
                    return std::optional<Picture>(std::move(copy));
                });
}

// Returns true only when a new picture was made and the document kept it. The work receives the
// picture before the change and a spare buffer whose contents it must not rely on; it may fill
// that buffer and move it out, or ignore it and return a picture of its own.
bool ImageCommands::make(Progress progress, MakeWork work) {
    PictureDocument& document = m_context.document;
    // The command works on what the user sees: annotations are drawn in first.
    const bool annotated = !document.annotations().empty();
    // Held in this scope because before may refer to it until the work has finished. Without
    // annotations nothing is copied and before refers to the document's own picture.
    const Picture flattened = annotated ? document.flattenedPicture() : Picture();
    const Picture& before = annotated ? flattened : document.picture();
    Result<std::optional<Picture>> made = std::optional<Picture>();
    {
        // Lets the rest of the class see that work is under way, and puts back the earlier value
        // even if an exception leaves the block. It ends before the error message is shown, so
        // m_working is no longer held by this call while that box is open.
        const QScopedValueRollback<bool> working(m_working, true);
        made =
            runPictureWork(m_context.progress,
                           progress == Progress::Reset ? ProgressAfter::Reset : ProgressAfter::Keep,
                           [&work, &before, &document] {
                               // The history's last step goes to disk now, away from the interface
                               // thread, so that the picture before this change becomes the new
                               // step as it is, without a copy; the memory it leaves is where the
                               // operation's copy goes.
                               document.prepareChange();
                               // Has to follow prepareChange(), which is what frees the memory
                               // taken here.
                               Picture spare = document.takeSpareBuffer();
                               return work(before, spare);
                           });
    }
    if (!made) {
        m_context.dialogs.error(m_context.window, text(made.error()));
        return false;
    }
    // An empty result means the operation left the picture as it was: no new history step is made
    // and pictureChanged is not emitted.
    if (!*made)
        return false;
    // The work no longer needs before at this point, so the document may replace the picture it
    // refers to. pictureChanged is emitted even when replace() reports a failure, and the return
    // value then tells the caller about it.
    const Status kept = document.replace(std::move(**made));
    showFailure(kept);
    emit pictureChanged();
    return kept.ok();
}

void ImageCommands::showFailure(const Status& status) {
    if (!status)
        m_context.dialogs.error(m_context.window, text(status.error()));
}

// Commands with a dialog call this on their way out, so the bar returns to zero after a cancel as
// well as after finished work.
void ImageCommands::resetProgress() {
    m_context.progress->setValue(0);
}

// An absent selection and an empty one both give no area, so callers need not tell them apart.
std::optional<PixelArea> ImageCommands::selectedArea() const {
    const auto selection = m_context.view->selection();
    if (!selection || selection->isEmpty())
        return std::nullopt;
    return PixelArea{selection->x, selection->y, selection->width, selection->height};
}

void ImageCommands::Negative1Click() {
    // The selection is read here, before the work starts, and captured by value, so the work never
    // touches the view.
    const auto area = selectedArea();
    change(Progress::Reset, [area](Picture& p) -> Result<bool> { return negative(p, area); });
}

void ImageCommands::Grayscale1Click() {
    const auto area = selectedArea();
    change(Progress::Reset, [area](Picture& p) -> Result<bool> { return convertToGray(p, area); });
}

void ImageCommands::Reducecolors1Click() {
    // 2 colours make a black-and-white picture, and the palette holds at most 256.
    constexpr int Fewest = 2;
    constexpr int Most = 256;
    // The field starts at 256 and afterwards keeps what the user typed, so a refused entry can be
    // corrected instead of typed again.
    QString typed = QString::number(Most);
    // Repeats until a number from 2 to 256 is entered or the user cancels. Entering 1 or 300 shows
    // the message and asks again, while 16 runs the conversion and leaves the loop even if the
    // conversion itself fails.
    for (;;) {
        bool confirmed = false;
        typed = QInputDialog::getText(m_context.window, tr("Reduce Colors"),
                                      tr("Insert colors of image:"), QLineEdit::Normal, typed,
                                      &confirmed);
        if (!confirmed)
            break;
        if (const auto colours = wholeNumberIn(typed.toStdString(), Fewest, Most)) {
            const int n = *colours;
            change(Progress::Reset, [n](Picture& p) { return convertTo(p, n); });
            break;
        }
        m_context.dialogs.error(m_context.window,
                                wholeNumberMessage(tr("The number of colours"), Fewest, Most));
    }
    resetProgress();
}

// Works on the selection when there is one. The Keep setting leaves the progress bar to
// runPictureWork() without a reset to zero.
void ImageCommands::RemoveNoise1Click() {
    const auto area = selectedArea();
    change(Progress::Keep, [area](Picture& p) -> Result<bool> {
        return removeNoise(p, 10, InvertBits::Yes, area);
    });
}

void ImageCommands::ConverttoBW1Click() {
    m_convertBW->prepare();
    if (m_convertBW->exec() == QDialog::Accepted) {
        if (m_convertBW->method() == ConvertBWDialog::Method::Ordered) {
            change(Progress::Reset,
                   [](Picture& p) -> Result<bool> { return convertToBWOrdered(p); });
        } else {
            // Read from the dialog before the work starts and passed by value, so the work does
            // not use the dialog.
            const int threshold = m_convertBW->threshold();
            change(Progress::Reset, [threshold](Picture& p) -> Result<bool> {
                return convertToBWThreshold(p, threshold);
            });
        }
    }
    resetProgress();
}

// Fills the shared resize dialog with the picture's current size and the given title, and returns
// true when the user accepts. Resize and Resample both use it and read their numbers from m_resize
// afterwards.
bool ImageCommands::askSize(const QString& title) {
    const Picture& picture = m_context.document.picture();
    m_resize->prepare(title, picture.width(), picture.height());
    return m_resize->exec() == QDialog::Accepted;
}

void ImageCommands::Resize1Click() {
    if (!askSize(tr("Resize")))
        return;
    const int width = m_resize->requestedWidth();
    const int height = m_resize->requestedHeight();
    // An accepted dialog can still hold a size that is not positive; the command then ends without
    // touching the picture.
    if (width <= 0 || height <= 0)
        return;
    // imageResize() returns a picture of its own, so the spare buffer goes unused. This is why the
    // command calls make() directly: change() would first copy the whole picture for nothing.
    make(Progress::Keep, [width, height](const Picture& p, Picture&) {
        return made(imageResize(p, width, height, White));
    });
}

void ImageCommands::Resample1Click() {
    if (!askSize(tr("Resample")))
        return;
    const int width = m_resize->requestedWidth();
    const int height = m_resize->requestedHeight();
    const ResampleFilter filter = m_resize->filter();
    // The size check guards only the work, so the progress bar is reset on this path too.
    if (width > 0 && height > 0)
        make(Progress::Reset, [width, height, filter](const Picture& p, Picture&) {
            return made(resampleTo(p, width, height, filter));
        });
    resetProgress();
}

void ImageCommands::Clear1Click() {
    change(Progress::Keep, [](Picture& p) -> Result<bool> {
        clearPicture(p, White);
        return true;
    });
}

void ImageCommands::Rotate1Click() {
    const PictureDocument& document = m_context.document;
    // The dialog gets the picture with its annotations drawn in, matching what make() will rotate.
    m_rotate->prepare(document.annotations().empty() ? document.picture()
                                                     : document.flattenedPicture());
    if (m_rotate->exec() == QDialog::Accepted) {
        const int angle = m_rotate->position();
        const Antialias antialias = m_rotate->antialias();
        make(Progress::Reset,
             [angle, antialias](const Picture& p, Picture&) -> Result<std::optional<Picture>> {
                 // An angle of 0 gives an empty result, so accepting the dialog unchanged adds no
                 // step to the history.
                 if (angle == 0)
                     return std::optional<Picture>();
                 return made(rotate(p, angle, antialias, White));
             });
    }
    resetProgress();
}

void ImageCommands::rotClick() {
    make(Progress::Keep, [](const Picture& p, Picture& turned) -> Result<std::optional<Picture>> {
        // Quarter turns are written straight into the spare buffer, with no copy of the original
        // made first. One turn here and three in rotcClick() are the same step in opposite
        // directions.
        rotateQuarterTurns(p, 1, turned);
        return std::optional<Picture>(std::move(turned));
    });
}

void ImageCommands::rotcClick() {
    make(Progress::Keep, [](const Picture& p, Picture& turned) -> Result<std::optional<Picture>> {
        rotateQuarterTurns(p, 3, turned);
        return std::optional<Picture>(std::move(turned));
    });
}

void ImageCommands::flip(FlipDirection direction) {
    change(Progress::Keep, [direction](Picture& p) -> Result<bool> {
        // The namespace is spelled out because inside this class the plain name finds the member
        // function, which hides the free one.
        parvello::flip(p, direction);
        return true;
    });
}

void ImageCommands::Hiddentext1Click() {
    m_hiddenText->exec();
}

void ImageCommands::Zoomproperties1Click() {
    PictureView* view = m_context.view;
    m_zoom->prepare(view->zoomFilter());
    // The filter is set only on acceptance; a cancelled dialog leaves the view's zoom as it was.
    if (m_zoom->exec() == QDialog::Accepted)
        view->setZoomFilter(m_zoom->filter(), m_zoom->delayed());
}

void ImageCommands::ColorAdjust1Click() {
    showEffects(ColourAdjustPages);
}

void ImageCommands::Effects1Click() {
    showEffects(EffectsPages);
}

// Runs the effect dialog on the selected area, or on the whole picture, with the given set of
// pages. The dialog works on a separate copy of that area; on acceptance the effect is computed
// again at full size and put back through make().
void ImageCommands::showEffects(std::uint16_t pages) {
    const PictureDocument& document = m_context.document;
    // Kept for the whole function because picture may refer to it, including while the dialog is
    // open.
    const Picture flattened =
        document.annotations().empty() ? Picture() : document.flattenedPicture();
    const Picture& picture = document.annotations().empty() ? document.picture() : flattened;
    // An area one pixel wide is still accepted if it is at least two high, and the other way
    // round; only a single pixel or less is turned away below.
    const PixelArea area = areaWithin(picture, selectedArea());
    // The effects need colour and something to spread over.
    if (picture.isMono() || (area.width < 2 && area.height < 2)) {
        resetProgress();
        return;
    }
    Picture source(area.width, area.height);
    // Copies the area row by row at three bytes per pixel. For an area at x = 20 that is 100 wide,
    // each row starts 60 bytes in and takes 300 bytes.
    for (int y = 0; y < area.height; ++y)
        std::copy_n(picture.row(area.y + y) + 3 * static_cast<std::size_t>(area.x),
                    3 * static_cast<std::size_t>(area.width), source.row(y));
    m_effects->prepare(std::move(source), pages);
    if (m_effects->exec() == QDialog::Accepted) {
        const EffectChoice choice = m_effects->choice();
        const Picture& areaPicture = m_effects->source();
        const bool whole = area.width == picture.width() && area.height == picture.height();
        // Capturing by reference works because make() waits for the work, so the choice, the area
        // and the dialog's source all outlive it. The source is taken from the dialog since the
        // local one was moved into it.
        make(Progress::Reset,
             [&](const Picture& before, Picture& p) -> Result<std::optional<Picture>> {
                 FftFilter fft;
                 auto result = runEffect(choice, areaPicture, fft);
                 if (!result)
                     return result.error();
                 // With the whole picture as the area the result replaces it outright, so a
                 // rotation may change the picture's size.
                 if (whole)
                     return std::optional<Picture>(std::move(*result));
                 // A turned selection keeps the selection's size, cut about its middle.
                 const Picture& done = *result;
                 p = before;
                 // Places the result so that its middle falls on the area's middle. A 50 x 100
                 // result for a 100 x 50 area at (20, 40) is drawn at x = 20 + 25 = 45 and y = 40
                 // - 25 = 15, and both have their centre at (70, 65).
                 drawPicture(p, done, area.x - (done.width() - area.width) / 2,
                             area.y - (done.height() - area.height) / 2);
                 return std::optional<Picture>(std::move(p));
             });
    }
    resetProgress();
}

void ImageCommands::Selectscanner1Click() {
    if (!m_context.scanner) {
        m_context.dialogs.information(m_context.window, QString::fromUtf8(NoScannerMessage.data()));
        return;
    }
    // The search runs in its own small function so that m_working is restored before a message or
    // the device dialog opens.
    auto devices = [this] {
        const QScopedValueRollback<bool> working(m_working, true);
        return findScanners(*m_context.scanner, m_context.window);
    }();
    if (!devices) {
        m_context.dialogs.information(m_context.window, text(devices.error()));
        return;
    }
    // A search that succeeds but finds nothing gives the same message as having no scanner support
    // at all.
    if (devices->empty()) {
        m_context.dialogs.information(m_context.window, QString::fromUtf8(NoScannerMessage.data()));
        return;
    }
    ScannerDialog dialog(*devices, readScannerChoice(m_context.settings), m_context.window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The choice is written to the settings, where Acquire1Click() reads it for the next scan.
    showFailure(writeScannerChoice(m_context.settings, dialog.chosenDevice()));
}

void ImageCommands::Acquire1Click() {
    // Whatever comes of it, the slide under edit counts as changed, as a scan usually replaces it.
    emit pictureAcquired();
    if (!m_context.scanner) {
        m_context.dialogs.information(m_context.window, QString::fromUtf8(NoScannerMessage.data()));
        return;
    }
    auto scanned = [this] {
        const QScopedValueRollback<bool> working(m_working, true);
        return scanWithProgress(*m_context.scanner, readScannerChoice(m_context.settings),
                                m_context.window);
    }();
    if (!scanned) {
        const Error& error = scanned.error();
        // A cancelled scan ends without a message. A missing scanner is told as information, and
        // any other failure as an error.
        if (!scanWasCancelled(error)) {
            if (error.message == NoScannerMessage)
                m_context.dialogs.information(m_context.window, text(error));
            else
                m_context.dialogs.error(m_context.window, text(error));
        }
        return;
    }
    // Kept as a change, not as a freshly opened file, so that closing asks before a scan that
    // was never saved is lost, and Undo brings back the picture it replaced.
    Picture picture = std::move(*scanned);
    // Stored directly instead of through make(), since a scan does not depend on the picture or
    // annotations before it. A failure is shown, and the steps below still run.
    showFailure(m_context.document.replace(std::move(picture)));
    // The selection was made on the previous picture, and its coordinates may not fit the scanned
    // one.
    m_context.view->setSelection(std::nullopt);
    emit pictureChanged();
}

} // namespace parvello
