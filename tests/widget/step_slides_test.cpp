// Recorded steps on their way into the slide list: a step relabelled (a left click that turned
// out to be a double click) gets its new label wherever it is, unless the user changed it.

#include "designer/slide_list_model.h"
#include "designer/step_slides.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace parvello {
namespace {

// Builds a step as a recorder would hand it over. The number is what a later relabel uses to find
// it.
RecordedStep step(int number, std::string label) {
    RecordedStep recorded;
    recorded.number = number;
    recorded.picture = Picture(64, 48);
    recorded.picture.fill({200, 200, 200});
    recorded.marker = ScreenPoint{10, 10};
    recorded.label = std::move(label);
    return recorded;
}

class StepSlidesTest : public ::testing::Test {
protected:
    // Steps reach the list while events are processed, so this runs the event loop until enough
    // have arrived or ten seconds have passed. Comparing for equality at the end makes a surplus
    // slide fail as well.
    bool waitForSlides(int count) {
        QElapsedTimer timer;
        timer.start();
        while (model.count() < count && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return model.count() == count;
    }

    // The order of these members matters: the model refers to the presentation and the slides to
    // the model.
    Presentation presentation;
    SlideListModel model{presentation};
    StepSlides slides{model, [] { return AddSlideSettings{}; },
                      [] {
                          return Rgb{230, 0, 0};
                      },
                      [] { return false; }};
};

TEST_F(StepSlidesTest, ARelabelledStepGetsItsNewLabelOnItsWayOrInTheList) {
    slides.add(step(1, "Left click on \"report.pdf\""));
    // No events have run since the add, so the new label has to catch the step before it is in the
    // list.
    slides.relabel(1, "Double click on \"report.pdf\"");
    ASSERT_TRUE(waitForSlides(1));
    EXPECT_EQ(model.slide(0).label, "Double click on \"report.pdf\"");

    slides.add(step(2, "Left click on \"Open\""));
    ASSERT_TRUE(waitForSlides(2));
    // Adding the slide is a change too. Clearing the flag here shows that the relabel alone sets
    // it.
    model.setModified(false);
    slides.relabel(2, "Double click on \"Open\"");
    EXPECT_EQ(model.slide(1).label, "Double click on \"Open\"");
    EXPECT_TRUE(model.isModified());
    EXPECT_EQ(model.slide(0).label, "Double click on \"report.pdf\"");
    EXPECT_EQ(slides.waiting(), 0);
}

TEST_F(StepSlidesTest, ALabelTheUserChangedStays) {
    slides.add(step(1, "Left click in \"Files\""));
    ASSERT_TRUE(waitForSlides(1));
    // The label no longer matches the one recorded with the step, which marks it as the user's
    // own.
    model.editSlide(0, [](trslide& slide) { slide.label = "Open the folder"; });
    slides.relabel(1, "Double click in \"Files\"");
    EXPECT_EQ(model.slide(0).label, "Open the folder");
}

} // namespace
} // namespace parvello
