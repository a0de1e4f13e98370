/*
 * Turns pointer events and commands into changes of a PictureDocument's annotation list, and
 * paints that list over the picture. m_drag steers the pointer: a press starts a drag, movement
 * alters a scratch copy (m_drawing for a new shape, m_working for a move or resize), and the
 * release commits it as one change. Until then the document's list stays as it was, so cancelling
 * just drops the copy. The selection is an index into that list and has to be checked or moved
 * whenever the list changes. Painting keeps a rendered layer and pixelated patches for reuse.
 */
#include "editor/annotate/ui/annotation_editor.h"

#include "editor/annotate/annotation_geometry.h"
#include "editor/annotate/annotation_list.h"
#include "editor/annotate/ui/annotation_painter.h"
#include "editor/annotate/ui/annotation_text_dialog.h"
#include "editor/core/picture_document.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace parvello {

namespace {

// How near the pointer must come to an annotation or a handle, in screen pixels.
constexpr double PickDistance = 5;
// Side of a handle in screen pixels; dividing by the scale turns it into picture units, so at
// scale 4 it is 2.
constexpr double HandleSide = 8;

PointF fromQ(QPointF p) {
    return {p.x(), p.y()};
}

// Kinds are listed by exclusion, so a newly added kind counts as having two points unless it is
// named here.
bool isTwoPoint(AnnotationKind kind) {
    return kind != AnnotationKind::Pen && kind != AnnotationKind::Highlighter &&
           kind != AnnotationKind::Text && kind != AnnotationKind::StepMarker;
}

// Decides what Shift does while drawing: lines snap to 45-degree steps, other two-point shapes
// become square.
bool isLine(AnnotationKind kind) {
    return kind == AnnotationKind::Arrow || kind == AnnotationKind::Line;
}

} // namespace

AnnotationEditor::AnnotationEditor(PictureDocument& document, QWidget* dialogParent)
    : QObject(dialogParent), m_document(document), m_dialogParent(dialogParent) {
    // An empty result means that the question was cancelled; an empty string is an answer, and
    // editText treats the two differently.
    m_askText = [this](const QString& initial) {
        return askAnnotationText(m_dialogParent, initial);
    };
}

// Cancelling first keeps a half-drawn shape from passing to the new tool. If no drag is running,
// it drops the selection instead.
void AnnotationEditor::setTool(std::optional<AnnotationKind> kind) {
    cancel();
    m_tool = kind;
    m_active = true;
}

void AnnotationEditor::setActive(bool active) {
    // The drag is checked first because cancel without one would drop the selection, which is
    // meant to outlast deactivation.
    if (!active && m_drag != Drag::None)
        cancel();
    m_active = active;
}

// A move or resize shows the scratch list. A shape being drawn is in neither list and is painted
// separately by paintOver.
const AnnotationList& AnnotationEditor::shown() const {
    return m_drag == Drag::Moving || m_drag == Drag::Resizing ? m_working
                                                              : m_document.annotations();
}

// Hands a complete new list to the document. On failure it emits failed and returns false, and
// callers then leave the selection alone instead of pointing it at an annotation that was not
// added.
bool AnnotationEditor::commit(AnnotationList next) {
    const Status changed = m_document.changeAnnotations(std::move(next));
    if (!changed) {
        emit failed(QString::fromStdString(changed.error().message));
        return false;
    }
    // A shorter list can leave the picked index past its end.
    if (m_selected && *m_selected >= m_document.annotations().size())
        select(std::nullopt);
    emit documentEdited();
    emit repaintNeeded();
    return true;
}

// An index past the end counts as no selection, and choosing what is already selected emits
// nothing. The style is updated before selectionChanged because listeners read it in response.
void AnnotationEditor::select(std::optional<std::size_t> index) {
    if (index && *index >= m_document.annotations().size())
        index.reset();
    if (index == m_selected)
        return;
    m_selected = index;
    if (m_selected) {
        // The tool bar shows the style of what is picked, so a change starts from it.
        const Annotation& a = m_document.annotations()[*m_selected];
        m_style.colour = a.colour;
        // Just the fields that the kind uses are taken over: picking a text leaves the line width
        // for later shapes as it was. The style holds whole widths, so 2.6 becomes 3.
        if (a.kind != AnnotationKind::Text && a.kind != AnnotationKind::StepMarker &&
            a.kind != AnnotationKind::Pixelate)
            m_style.width = static_cast<int>(std::lround(a.width));
        if (a.kind == AnnotationKind::Text || a.kind == AnnotationKind::StepMarker) {
            m_style.fontFamily = a.fontFamily;
            m_style.fontSize = a.fontSize;
        }
        if (a.kind == AnnotationKind::Text)
            m_style.textBox = a.textBox;
    }
    emit selectionChanged();
    emit repaintNeeded();
}

std::optional<AnnotationKind> AnnotationEditor::pickedKind() const {
    if (!m_selected || *m_selected >= m_document.annotations().size())
        return std::nullopt;
    return m_document.annotations()[*m_selected].kind;
}

bool AnnotationEditor::hasAnnotations() const {
    return !m_document.annotations().empty();
}

// Applies a change to a copy of the list and commits the copy. Nothing happens during a drag,
// whose scratch list was copied earlier and would overwrite the change on release.
void AnnotationEditor::changeSelected(const std::function<void(Annotation&)>& change) {
    if (!m_selected || m_drag != Drag::None)
        return;
    AnnotationList next = m_document.annotations();
    Annotation& a = next[*m_selected];
    change(a);
    // Measuring comes after the change so that it sees the new font, size or box.
    if (a.kind == AnnotationKind::Text)
        measure(a);
    commit(std::move(next));
}

// Sets the style for annotations still to come; the picked one is not changed and no signal is
// sent.
void AnnotationEditor::setStyle(const AnnotationStyle& style) {
    m_style = style;
}

void AnnotationEditor::setColour(Rgb colour) {
    // The style is set before the commit, because the commit's signals make the controls read it
    // again. The other setters keep the same order.
    m_style.colour = colour;
    changeSelected([colour](Annotation& a) {
        // Pixelated areas have no colour of their own; changing theirs would be an empty step.
        if (a.kind == AnnotationKind::Pixelate)
            return;
        a.colour = colour;
        // The box behind a text depends on the text's colour, so the two must change together.
        a.boxColour = contrasting(colour);
    });
}

void AnnotationEditor::setWidth(int width) {
    m_style.width = width;
    // The kinds skipped here are the ones whose width select does not copy into the style.
    changeSelected([width](Annotation& a) {
        if (a.kind != AnnotationKind::Text && a.kind != AnnotationKind::StepMarker &&
            a.kind != AnnotationKind::Pixelate)
            a.width = width;
    });
}

void AnnotationEditor::setFontFamily(const std::string& family) {
    m_style.fontFamily = family;
    // Capturing by reference works because changeSelected runs the callback before it returns.
    changeSelected([&family](Annotation& a) {
        if (a.kind == AnnotationKind::Text || a.kind == AnnotationKind::StepMarker)
            a.fontFamily = family;
    });
}

void AnnotationEditor::setFontSize(int size) {
    m_style.fontSize = size;
    changeSelected([size](Annotation& a) {
        if (a.kind == AnnotationKind::Text || a.kind == AnnotationKind::StepMarker)
            a.fontSize = size;
    });
}

void AnnotationEditor::setTextBox(bool box) {
    m_style.textBox = box;
    changeSelected([box](Annotation& a) {
        if (a.kind == AnnotationKind::Text)
            a.textBox = box;
    });
}

void AnnotationEditor::deleteSelected() {
    if (!m_selected || m_drag != Drag::None)
        return;
    const std::size_t index = *m_selected;
    // Cleared before the commit, because the commit's signals would otherwise meet an index that
    // now means another annotation: after deleting 0 of 3, index 0 is the former second one.
    m_selected.reset();
    commit(withoutAnnotation(m_document.annotations(), index));
    emit selectionChanged();
}

// Later entries are painted over earlier ones, so the last one has nothing to move over. The
// selection follows the annotation: 1 of 3 becomes 2.
void AnnotationEditor::bringSelectedForward() {
    if (!m_selected || m_drag != Drag::None || *m_selected + 1 >= m_document.annotations().size())
        return;
    const std::size_t index = *m_selected;
    if (commit(broughtForward(m_document.annotations(), index))) {
        m_selected = index + 1;
        emit selectionChanged();
    }
}

void AnnotationEditor::editSelectedText() {
    if (m_selected && m_drag == Drag::None)
        editText(*m_selected);
}

// The result tells whether the annotation is a text, not whether it changed: a cancelled question
// also returns true. The index must lie within the list.
bool AnnotationEditor::editText(std::size_t index) {
    const Annotation& current = m_document.annotations()[index];
    if (current.kind != AnnotationKind::Text)
        return false;
    const auto text = m_askText(QString::fromStdString(current.text));
    if (!text)
        return true;
    AnnotationList next = m_document.annotations();
    if (text->isEmpty()) {
        // Emptying a text takes the annotation away.
        m_selected.reset();
        commit(withoutAnnotation(std::move(next), index));
        emit selectionChanged();
        return true;
    }
    next[index].text = text->toStdString();
    measure(next[index]);
    commit(std::move(next));
    return true;
}

void AnnotationEditor::flatten() {
    // While a drag runs, cancel ends the drag and keeps the selection, so select has to clear that
    // separately.
    cancel();
    select(std::nullopt);
    if (m_document.annotations().empty())
        return;
    const Status drawn = m_document.flattenAnnotations();
    if (!drawn) {
        emit failed(QString::fromStdString(drawn.error().message));
        return;
    }
    emit pictureEdited();
    emit documentEdited();
}

// Undoes one thing per call: a running drag first, and the selection on the next call. The
// document has not seen the drag, so there is nothing to restore in it.
void AnnotationEditor::cancel() {
    if (m_drag != Drag::None) {
        m_drag = Drag::None;
        m_working.clear();
        m_drawing = Annotation();
        emit repaintNeeded();
        return;
    }
    select(std::nullopt);
}

// Drops any drag, since its scratch list was copied from the earlier state. The selection survives
// if its index still fits the list.
void AnnotationEditor::documentChanged() {
    m_drag = Drag::None;
    m_working.clear();
    if (m_selected && *m_selected >= m_document.annotations().size()) {
        m_selected.reset();
        emit selectionChanged();
    }
    emit repaintNeeded();
}

Annotation AnnotationEditor::newAnnotation(AnnotationKind kind, PointF at) const {
    Annotation a;
    a.kind = kind;
    a.colour = m_style.colour;
    a.width = m_style.width;
    a.fontFamily = m_style.fontFamily;
    a.fontSize = m_style.fontSize;
    a.textBox = m_style.textBox;
    a.boxColour = contrasting(m_style.colour);
    // Two-point shapes start with both points at the press, and dragging then moves the second.
    // The other kinds start with one point, which freehand strokes extend.
    a.points = isTwoPoint(kind) ? std::vector<PointF>{at, at} : std::vector<PointF>{at};
    return a;
}

// Cancelling the question and answering with nothing both leave the document unchanged.
void AnnotationEditor::placeText(PointF at) {
    const auto text = m_askText(QString());
    if (!text || text->isEmpty())
        return;
    Annotation a = newAnnotation(AnnotationKind::Text, at);
    a.text = text->toStdString();
    measure(a);
    AnnotationList next = m_document.annotations();
    next.push_back(std::move(a));
    // The new annotation was appended, so it is the last one.
    if (commit(std::move(next)))
        select(m_document.annotations().size() - 1);
}

// The result tells the caller whether the press was used. An inactive editor returns false; an
// active one also takes other buttons and presses during a drag, without acting on them.
bool AnnotationEditor::pointerPressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers,
                                      double scale) {
    if (!m_active)
        return false;
    if (button != Qt::LeftButton || m_drag != Drag::None)
        return true;
    const PointF p = fromQ(at);
    // Five screen pixels in picture units: at scale 2 the tolerance is 2.5.
    const double tolerance = PickDistance / scale;
    const AnnotationList& list = m_document.annotations();
    m_pressAt = p;
    // The selected annotation's handles resize it whichever tool is in use.
    if (m_selected) {
        if (const auto handle = handleAt(list[*m_selected], p, HandleSide / scale)) {
            m_drag = Drag::Resizing;
            m_handle = *handle;
            m_working = list;
            return true;
        }
    }
    // A hit selects the annotation and prepares a move at once; a press on empty ground clears the
    // selection. If the pointer does not move, the release finds the lists equal and commits
    // nothing.
    if (!m_tool) {
        const auto hit = annotationAt(list, p, tolerance);
        select(hit);
        if (hit) {
            m_drag = Drag::Moving;
            m_working = list;
        }
        return true;
    }
    switch (*m_tool) {
    case AnnotationKind::Text:
        // A click on a text changes it; elsewhere it places a new one.
        if (const auto hit = annotationAt(list, p, tolerance);
            hit && list[*hit].kind == AnnotationKind::Text) {
            select(hit);
            editText(*hit);
        } else {
            placeText(p);
        }
        return true;
    // A marker is placed by the press itself and starts no drag. Its number is worked out from the
    // current list together with the document's flattenedSteps.
    case AnnotationKind::StepMarker: {
        Annotation a = newAnnotation(AnnotationKind::StepMarker, p);
        a.number = nextStepNumber(list, m_document.flattenedSteps());
        AnnotationList next = list;
        next.push_back(std::move(a));
        if (commit(std::move(next)))
            select(m_document.annotations().size() - 1);
        return true;
    }
    // The remaining kinds are drawn by dragging. The old selection goes first, so no handles show
    // while the new shape grows.
    default:
        select(std::nullopt);
        m_drawing = newAnnotation(*m_tool, p);
        m_drag = Drag::Drawing;
        emit repaintNeeded();
        return true;
    }
}

bool AnnotationEditor::pointerDragged(QPointF at, Qt::KeyboardModifiers keys, double scale) {
    if (m_drag == Drag::None)
        return m_active;
    const PointF p = fromQ(at);
    const bool constrained = keys.testFlag(Qt::ShiftModifier);
    switch (m_drag) {
    case Drag::Drawing:
        if (m_drawing.kind == AnnotationKind::Pen ||
            m_drawing.kind == AnnotationKind::Highlighter) {
            // Points closer than half a screen pixel add nothing visible.
            const PointF last = m_drawing.points.back();
            // Multiplying by the scale gives screen pixels: at scale 4 a step of 0.1 is 0.4 and is
            // skipped, while 0.125 is 0.5 and is kept.
            if (std::hypot(p.x - last.x, p.y - last.y) * scale >= 0.5)
                m_drawing.points.push_back(p);
        } else if (isLine(m_drawing.kind)) {
            m_drawing.points[1] = constrained ? snapTo45(m_drawing.points[0], p) : p;
        } else {
            m_drawing.points[1] = constrained ? squareCorner(m_drawing.points[0], p) : p;
        }
        break;
    case Drag::Moving:
        // Starts again from the document's copy on each event and applies the whole offset from
        // the press. A pointer 10 and then 12 units away moves the annotation by 12, not 22.
        m_working[*m_selected] = m_document.annotations()[*m_selected];
        moveBy(m_working[*m_selected], p.x - m_pressAt.x, p.y - m_pressAt.y);
        break;
    case Drag::Resizing:
        // Resizing likewise starts from the unchanged annotation, so earlier steps of the drag
        // leave no trace.
        m_working[*m_selected] = m_document.annotations()[*m_selected];
        moveHandle(m_working[*m_selected], m_handle, p, constrained);
        break;
    case Drag::None:
        break;
    }
    emit repaintNeeded();
    return true;
}

bool AnnotationEditor::pointerReleased(QPointF at, Qt::KeyboardModifiers keys, double scale) {
    if (m_drag == Drag::None)
        return m_active;
    // The release position may differ from the last move, so it is applied as one more drag step
    // while the drag is still on.
    pointerDragged(at, keys, scale);
    const Drag drag = m_drag;
    // Cleared before anything is committed, so that code run by the commit's signals sees the
    // document's list through shown and not the scratch list, which is about to be moved away.
    m_drag = Drag::None;
    if (drag == Drag::Drawing) {
        Annotation drawn = std::move(m_drawing);
        m_drawing = Annotation();
        // A shape that isDegenerate rejects is dropped without touching the document.
        if (isDegenerate(drawn)) {
            emit repaintNeeded();
            return true;
        }
        AnnotationList next = m_document.annotations();
        next.push_back(std::move(drawn));
        if (commit(std::move(next)))
            select(m_document.annotations().size() - 1);
        return true;
    }
    AnnotationList next = std::move(m_working);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    m_working.clear();
    // A click that moved nothing is no step.
    if (next != m_document.annotations())
        commit(std::move(next));
    emit repaintNeeded();
    return true;
}

// Acts in picking mode, on texts alone; any other case returns false and leaves the double click
// to the caller.
bool AnnotationEditor::pointerDoubleClicked(QPointF at, double scale) {
    if (!m_active || m_tool)
        return false;
    const auto hit = annotationAt(m_document.annotations(), fromQ(at), PickDistance / scale);
    if (!hit || m_document.annotations()[*hit].kind != AnnotationKind::Text)
        return false;
    select(hit);
    editText(*hit);
    return true;
}

void AnnotationEditor::paintPixelated(QPainter& painter, const AnnotationList& list,
                                      std::size_t index) {
    // Patches are kept by index, so they hold for one document state and one list. If either
    // differs, all are dropped and made again as they are needed.
    if (m_patchesState != m_document.state() || m_patchesFor != list) {
        m_patches.assign(list.size(), std::nullopt);
        m_patchesFor = list;
        m_patchesState = m_document.state();
    }
    std::optional<Patch>& patch = m_patches[index];
    if (!patch) {
        Patch made;
        made.image = pixelatedPatch(m_document.picture(), list, index, made.origin);
        patch = std::move(made);
    }
    // A null image stays in the cache too, so an area without a patch is not computed again at
    // each repaint.
    if (patch->image.isNull())
        return;
    painter.save();
    // Blocks are meant to look like blocks: no smoothing between them when zoomed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(patch->origin, patch->image);
    painter.restore();
}

// Expects a painter scaled to picture units. Dividing by the scale keeps lines one pixel and
// handles eight pixels wide on screen: at scale 4 these are 0.25 and 2 units.
void AnnotationEditor::paintHandles(QPainter& painter, const Annotation& a, double scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const RectF box = bounds(a);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 120, 215), 1 / scale, Qt::DashLine));
    painter.drawRect(QRectF(box.x, box.y, box.width, box.height));
    const double side = HandleSide / scale;
    painter.setPen(QPen(Qt::black, 1 / scale));
    painter.setBrush(Qt::white);
    for (const PointF& h : handles(a))
        painter.drawRect(QRectF(h.x - side / 2, h.y - side / 2, side, side));
    painter.restore();
}

void AnnotationEditor::paintList(QPainter& painter, const AnnotationList& list) {
    // Zoomed far in, most annotations lie outside the part on screen; drawing them would cost
    // the same as drawing them where they show.
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    // List order is painting order, so later annotations cover earlier ones. Without clipping,
    // visible is empty and nothing is skipped.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!visible.isEmpty()) {
            const RectF b = bounds(list[i]);
            if (!visible.intersects(QRectF(b.x, b.y, b.width, b.height)))
                continue;
        }
        if (list[i].kind == AnnotationKind::Pixelate)
            paintPixelated(painter, list, i);
        else
            paintAnnotation(painter, list[i]);
    }
}

// Paints the list through a stored image that is redrawn when the size, scale, pixel ratio,
// document state or list differs. Returns false, having drawn nothing, when the image would be
// empty or larger than MaxLayerPixels; the caller then paints the list directly.
bool AnnotationEditor::paintLayer(QPainter& painter, const AnnotationList& list, double scale) {
    const Picture& picture = m_document.picture();
    const double ratio = painter.device()->devicePixelRatioF();
    const QSize size(static_cast<int>(std::lround(picture.width() * scale * ratio)),
                     static_cast<int>(std::lround(picture.height() * scale * ratio)));
    // The product is taken in 64 bits, since 50000 by 50000 pixels is more than an int can hold.
    if (size.isEmpty() || static_cast<qint64>(size.width()) * size.height() > MaxLayerPixels)
        return false;
    if (m_layer.image.size() != size || m_layer.scale != scale || m_layer.ratio != ratio ||
        m_layer.state != m_document.state() || m_layer.list != list) {
        // The buffer stays while the size does: fresh memory is slow to fill the first time.
        if (m_layer.image.size() != size)
            m_layer.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A reused buffer still holds the previous drawing and must be cleared first.
        m_layer.image.fill(Qt::transparent);
        QPainter layer(&m_layer.image);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setRenderHint(QPainter::TextAntialiasing);
        layer.scale(scale * ratio, scale * ratio);
        paintList(layer, list);
        layer.end();
        m_layer.image.setDevicePixelRatio(ratio);
        m_layer.scale = scale;
        m_layer.ratio = ratio;
        m_layer.state = m_document.state();
        m_layer.list = list;
    }
    // The layer is in screen pixels already: drawn unscaled at the picture's corner.
    painter.save();
    // The corner has to be mapped before the transform is reset, which would lose the picture's
    // position. Rounding then takes (10.4, 7.6) to (10, 8).
    const QPointF corner = painter.transform().map(QPointF(0, 0));
    painter.setTransform(QTransform());
    painter.drawImage(QPointF(std::round(corner.x()), std::round(corner.y())), m_layer.image);
    painter.restore();
    return true;
}

// Paints from back to front: the annotations, the shape being drawn, and the handles last so that
// nothing covers them. The painter must already be scaled to picture units.
void AnnotationEditor::paintOver(QPainter& painter, double scale) {
    const AnnotationList& list = shown();
    const bool dragged = (m_drag == Drag::Moving || m_drag == Drag::Resizing) && m_selected &&
                         *m_selected < list.size();
    if (dragged) {
        // The one dragged is drawn over the others, which keep their layer: a drag then costs a
        // single annotation per move, not all of them. It takes its place again when let go.
        const AnnotationList rest = withoutAnnotation(list, *m_selected);
        if (!paintLayer(painter, rest, scale))
            paintList(painter, rest);
        if (list[*m_selected].kind == AnnotationKind::Pixelate)
            paintPixelated(painter, list, *m_selected);
        else
            paintAnnotation(painter, list[*m_selected]);
    } else if (list.empty()) {
        // With no annotations left the stored image serves no purpose, so its memory is released.
        m_layer = Layer();
    } else if (!paintLayer(painter, list, scale)) {
        paintList(painter, list);
    }
    if (m_drag == Drag::Drawing) {
        if (m_drawing.kind == AnnotationKind::Pixelate) {
            // Its blocks appear when the area is let go; meanwhile its outline shows where.
            const RectF r = spanned(m_drawing.points[0], m_drawing.points[1]);
            painter.save();
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::black, 1 / scale, Qt::DashLine));
            painter.drawRect(QRectF(r.x, r.y, r.width, r.height));
            painter.restore();
        } else {
            paintAnnotation(painter, m_drawing);
        }
    }
    // The list comes from shown, so during a move or resize the handles follow the scratch copy.
    if (m_selected && *m_selected < list.size())
        paintHandles(painter, list[*m_selected], scale);
}

} // namespace parvello
