// Annotations over a 1920 x 1080 screenshot: one repaint of the picture view with 200 of them at
// 50 % (the whole picture) and 100 %, beside the same repaint without them, and a repaint right
// after they changed; drawing them into the picture, beside copying the picture alone (the copy
// is part of every flattening), and each kind alone.

#include "editor/annotate/annotation_geometry.h"
#include "editor/annotate/ui/annotation_editor.h"
#include "editor/annotate/ui/annotation_painter.h"
#include "editor/core/picture_document.h"
#include "editor/picture_view.h"
#include "screenshot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cmath>

namespace parvello {
namespace {

constexpr int Count = 200;

// A mix as a busy tutorial picture has: mostly arrows, boxes and numbers, some freehand marks,
// texts, highlights and a few pixelated areas.
AnnotationList manyAnnotations() {
    AnnotationList list;
    unsigned seed = 7;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245 + 12345;
        return static_cast<double>((seed >> 8) % static_cast<unsigned>(range));
    };
    for (int i = 0; i < Count; ++i) {
        Annotation a;
        a.colour =
            Rgb{static_cast<std::uint8_t>(next(256)), 40, static_cast<std::uint8_t>(next(256))};
        a.width = 2 + next(6);
        a.fontFamily = "DejaVu Sans";
        a.fontSize = 14 + static_cast<int>(next(20));
        const PointF p{next(1800), next(1000)};
        const PointF q{p.x + 20 + next(300), p.y + 20 + next(200)};
        switch (i % 10) {
        case 0:
        case 1:
            a.kind = AnnotationKind::Arrow;
            a.points = {p, q};
            break;
        case 2:
            a.kind = AnnotationKind::Rectangle;
            a.points = {p, q};
            break;
        case 3:
            a.kind = AnnotationKind::Ellipse;
            a.points = {p, q};
            break;
        case 4:
            a.kind = AnnotationKind::Line;
            a.points = {p, q};
            break;
        case 5:
        case 6:
            a.kind = i % 10 == 5 ? AnnotationKind::Pen : AnnotationKind::Highlighter;
            for (int k = 0; k < 40; ++k)
                a.points.push_back({p.x + k * 5, p.y + 20 * std::sin(k * 0.4)});
            break;
        case 7:
            a.kind = AnnotationKind::Text;
            a.points = {p};
            a.text = "Click here, then choose Save";
            a.textBox = i % 20 == 7;
            a.boxColour = contrasting(a.colour);
            measure(a);
            break;
        case 8:
            a.kind = AnnotationKind::StepMarker;
            a.points = {p};
            a.number = i / 10 + 1;
            break;
        case 9:
            // One area in four is pixelated; the others are more markers.
            if (i % 40 == 9) {
                a.kind = AnnotationKind::Pixelate;
                a.points = {p, {p.x + 160, p.y + 90}};
            } else {
                a.kind = AnnotationKind::StepMarker;
                a.points = {p};
                a.number = i / 10 + 1;
            }
            break;
        }
        list.push_back(std::move(a));
    }
    return list;
}

struct Scene {
    Scene() : editor(document, nullptr) {
        document.setFlattener(flattenInto);
        document.load(bench::makeScreenshot(1920, 1080));
        (void)document.changeAnnotations(manyAnnotations());
        editor.setActive(true);
    }
    PictureDocument document;
    AnnotationEditor editor;
};

Scene& scene() {
    static Scene s;
    return s;
}

// Shows the scene's picture in a window-sized view at the benchmark's zoom, with or without
// the annotations drawn over it.
void showScene(PictureView& view, Scene& s, const benchmark::State& state, bool withAnnotations) {
    view.resize(1600, 900);
    view.show();
    view.setPicture(&s.document.picture());
    if (withAnnotations)
        view.setOverlay(&s.editor);
    view.setZoom(static_cast<double>(state.range(0)));
}

void repaint(benchmark::State& state, bool withAnnotations) {
    Scene& s = scene();
    PictureView view;
    showScene(view, s, state, withAnnotations);
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&target); // the first paint makes the scaled copies and the blocks
    int step = 0;
    for (auto _ : state) {
        view.setScrollPosition(view.scrollPosition() + QPoint((step++ % 2) ? -7 : 7, 3));
        view.viewport()->render(&target);
    }
}

void BM_RepaintPicture1080(benchmark::State& state) {
    repaint(state, false);
}
BENCHMARK(BM_RepaintPicture1080)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepaintWith200Annotations(benchmark::State& state) {
    repaint(state, true);
}
BENCHMARK(BM_RepaintWith200Annotations)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A repaint right after the annotations changed, when they are all drawn anew.
void BM_RepaintAfterAChange(benchmark::State& state) {
    Scene& s = scene();
    PictureView view;
    showScene(view, s, state, true);
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&target);
    AnnotationList moved = s.document.annotations();
    const AnnotationList original = moved;
    moveBy(moved[0], 5, 5);
    int step = 0;
    for (auto _ : state) {
        (void)s.document.changeAnnotations(step++ % 2 ? original : moved);
        view.viewport()->render(&target);
    }
    (void)s.document.changeAnnotations(original);
}
BENCHMARK(BM_RepaintAfterAChange)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One annotation of the 200 dragged with the pick tool: a repaint for each step of the pointer.
void BM_RepaintWhileDragging(benchmark::State& state) {
    Scene& s = scene();
    PictureView view;
    showScene(view, s, state, true);
    s.editor.setTool(std::nullopt);
    const Annotation& box = s.document.annotations()[2]; // a rectangle
    const QPointF on(box.points[0].x, (box.points[0].y + box.points[1].y) / 2);
    const double scale = view.zoom() / 100;
    s.editor.pointerPressed(on, Qt::LeftButton, {}, scale);
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&target);
    int step = 0;
    for (auto _ : state) {
        s.editor.pointerDragged(on + QPointF(step % 40, step % 30), {}, scale);
        ++step;
        view.viewport()->render(&target);
    }
    s.editor.cancel();
    s.editor.cancel();
}
BENCHMARK(BM_RepaintWhileDragging)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPicture1080(benchmark::State& state) {
    Scene& s = scene();
    Picture copy;
    for (auto _ : state) {
        copy = s.document.picture();
        benchmark::DoNotOptimize(copy.row(0));
    }
}
BENCHMARK(BM_CopyPicture1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Flatten200Annotations(benchmark::State& state) {
    Scene& s = scene();
    Picture copy;
    AnnotationFlattener flatten;
    for (auto _ : state) {
        copy = s.document.picture();
        flatten(copy, s.document.annotations());
        benchmark::DoNotOptimize(copy.row(0));
    }
}
BENCHMARK(BM_Flatten200Annotations)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same annotations painted on a 32-bit image, the raster engine's own format, beside the
// 24-bit picture the editor keeps (pixelated areas left out: they work on the picture).
void BM_PaintOn32BitImage(benchmark::State& state) {
    Scene& s = scene();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Annotation& a : s.document.annotations())
            paintAnnotation(painter, a);
    }
}
BENCHMARK(BM_PaintOn32BitImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Which kinds cost most: the annotations of one kind alone, drawn into the picture.
void BM_FlattenOneKind(benchmark::State& state) {
    Scene& s = scene();
    AnnotationList some;
    for (const Annotation& a : s.document.annotations())
        if (static_cast<int>(a.kind) == state.range(0))
            some.push_back(a);
    state.SetLabel(std::to_string(some.size()) + " annotations");
    Picture copy;
    AnnotationFlattener flatten;
    for (auto _ : state) {
        copy = s.document.picture();
        flatten(copy, some);
        benchmark::DoNotOptimize(copy.row(0));
    }
}
BENCHMARK(BM_FlattenOneKind)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace parvello

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
