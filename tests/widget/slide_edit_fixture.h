#pragma once

// A designer whose "View Slide" opens a real editor window, for tests of the slide round trip.

#include "app/designer_slide_editor.h"
#include "designer_fixture.h"
#include "editor/editor_window.h"
#include "editor_fakes.h"

#include <QTimer>
#include <functional>

namespace parvello::test {

class SlideEditTest : public DesignerTest {
protected:
    SlideEditTest()
        : editor(EditorServices{settings, editorDialogs, peripherals}), slideEditor(editor),
          window(DesignerServices{settings,
                                  dialogs,
                                  nullptr,
                                  dir / "parvello-play",
                                  QString(),
                                  false,
                                  &slideEditor,
                                  nullptr,
                                  {},
                                  {}}) {}

    void addSlide(int width, int height) {
        window.addFiles({writePicture("slide.png", width, height, 80)});
        ASSERT_EQ(window.model().count(), 1);
    }
    // Runs `work` inside the editor once it shows the slide, then closes the editor.
    void viewSlide(const std::function<void()>& work) {
        QTimer::singleShot(0, &editor, [this, work] {
            work();
            editor.close();
        });
        window.viewCurrentSlide();
    }
    const trslide& slide() { return window.model().slide(0); }

    FakeEditorDialogs editorDialogs;
    FakePeripherals peripherals;
    EditorWindow editor;
    DesignerSlideEditor slideEditor;
    DesignerWindow window;
};

} // namespace parvello::test
