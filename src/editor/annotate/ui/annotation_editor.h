#pragma once

// The annotation tools at work on the picture view: drawing new annotations, picking, moving and
// resizing them, and changing their style. Every finished change is one step of the document's
// undo history; a drag in progress is shown from a working copy and costs no step until the
// button is released.

#include "editor/annotate/annotation.h"
#include "editor/annotate/annotation_settings.h"
#include "editor/view_overlay.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QWidget;

namespace parvello {

class PictureDocument;
class Status;

class AnnotationEditor : public QObject, public ViewOverlay {
    Q_OBJECT
public:
    // Asks for a text; nothing when the user cancelled.
    using TextQuestion = std::function<std::optional<QString>(const QString& initial)>;

    AnnotationEditor(PictureDocument& document, QWidget* dialogParent);

    // The tool in use: a kind to draw, or none to pick and move; inactive leaves the mouse to the
    // view's own modes.
    void setTool(std::optional<AnnotationKind> kind);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    std::optional<AnnotationKind> tool() const { return m_tool; }

    const AnnotationStyle& style() const { return m_style; }
    // The style for what is drawn next; each of these also changes the selected annotation, as
    // one undo step.
    void setStyle(const AnnotationStyle& style);
    void setColour(Rgb colour);
    void setWidth(int width);
    void setFontFamily(const std::string& family);
    void setFontSize(int size);
    void setTextBox(bool box);

    void setTextQuestion(TextQuestion ask) { m_askText = std::move(ask); }

    std::optional<std::size_t> selected() const { return m_selected; }
    std::optional<AnnotationKind> pickedKind() const;
    bool hasAnnotations() const;
    void select(std::optional<std::size_t> index);
    void deleteSelected();
    void bringSelectedForward();
    // Asks again for the selected text annotation's text.
    void editSelectedText();
    void flatten();
    // Escape: a drawing or drag in progress ends without a trace; otherwise the selection goes.
    void cancel();
    bool isDragging() const { return m_drag != Drag::None; }

    // The document's picture or annotations were replaced (undo, redo, a file, a command).
    void documentChanged();

    // What the view draws: the annotations (or the working copy of a drag), their pixelated
    // areas, the drawing in progress and the selection's handles.
    void paintOver(QPainter& painter, double scale) override;
    bool pointerPressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers keys,
                        double scale) override;
    bool pointerDragged(QPointF at, Qt::KeyboardModifiers keys, double scale) override;
    bool pointerReleased(QPointF at, Qt::KeyboardModifiers keys, double scale) override;
    bool pointerDoubleClicked(QPointF at, double scale) override;

signals:
    // The view must be painted again.
    void repaintNeeded();
    // The document changed: undo, redo and the menus may have to follow.
    void documentEdited();
    // The picture's pixels changed (the annotations were drawn into them).
    void pictureEdited();
    void selectionChanged();
    void failed(const QString& message);

private:
    enum class Drag { None, Drawing, Moving, Resizing };

    const AnnotationList& shown() const;
    bool commit(AnnotationList next);
    void changeSelected(const std::function<void(Annotation&)>& change);
    Annotation newAnnotation(AnnotationKind kind, PointF at) const;
    void placeText(PointF at);
    bool editText(std::size_t index);
    void paintPixelated(QPainter& painter, const AnnotationList& list, std::size_t index);
    void paintList(QPainter& painter, const AnnotationList& list);
    // Draws the annotations from a layer made once for the zoom; false when a layer that size
    // would cost too much memory.
    bool paintLayer(QPainter& painter, const AnnotationList& list, double scale);
    void paintHandles(QPainter& painter, const Annotation& annotation, double scale);

    PictureDocument& m_document;
    QWidget* m_dialogParent;
    TextQuestion m_askText;
    AnnotationStyle m_style;
    bool m_active = false;
    std::optional<AnnotationKind> m_tool;
    std::optional<std::size_t> m_selected;

    Drag m_drag = Drag::None;
    AnnotationList m_working; // the list during a move or resize
    Annotation m_drawing;     // the annotation being drawn
    PointF m_pressAt;
    int m_handle = -1;

    // Pixelated areas as they will be flattened, kept while nothing below them changes.
    struct Patch {
        QImage image;
        QPoint origin;
    };
    std::vector<std::optional<Patch>> m_patches;
    AnnotationList m_patchesFor;
    std::uint64_t m_patchesState = 0;

    // The annotations drawn at the view's zoom, so a repaint or a scroll only copies them. Up to
    // a 4K screen's worth of pixels; beyond that each repaint draws them anew.
    static constexpr qint64 MaxLayerPixels = 3840LL * 2160;
    struct Layer {
        QImage image;
        double scale = 0;
        double ratio = 0;
        std::uint64_t state = 0;
        AnnotationList list;
    };
    Layer m_layer;
};

} // namespace parvello
