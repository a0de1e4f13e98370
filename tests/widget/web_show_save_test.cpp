// Saving a web slide show from the designer's save dialog.

#include "designer/qt_designer_dialogs.h"
#include "designer_fixture.h"

#include <QSpinBox>

namespace parvello::test {
namespace {

using WebShowSave = DesignerTest;

// Saves a show as a web page through the designer's save command and looks for the expected text
// in the written HTML. As with other exports, savePresentation() returns false and the
// presentation stays modified, so only the error list tells success from failure.
TEST_F(WebShowSave, TheFourthFilterWritesAWebShowAndLeavesThePresentationUnsaved) {
    const QStringList filters = QtDesignerDialogs::saveFilters();
    ASSERT_GE(filters.size(), 4);
    EXPECT_EQ(filters[3], "Web Slide Show (*.html)");

    addSlides(2);
    // The default of 40 reaches the page as data-ms 400. Only the second slide, whose duration is
    // set to 0, takes it; the first keeps its own 1000.
    child<QSpinBox>("SpinEdit1")->setValue(40);
    model().presentation().slide(1).duration = 0;
    dialogs.saveName = QString::fromStdString((dir / "show.html").string());
    EXPECT_FALSE(designer().savePresentation()) << "a web show is no saved presentation";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    EXPECT_TRUE(model().isModified());

    auto bytes = readFileBytes(dir / "show.html");
    ASSERT_TRUE(bytes.ok());
    const std::string html(bytes->begin(), bytes->end());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("data-ms=\"1000\" data-label=\"slide1.png\""), std::string::npos);
    EXPECT_NE(html.find("data-ms=\"400\" data-label=\"slide2.png\""), std::string::npos)
        << "a duration of 0 takes the designer's default";
}

TEST_F(WebShowSave, AFailedWebShowSaysSoAndKeepsTheOldFile) {
    addSlides(1);
    // A folder under the target name makes writing the page fail.
    std::filesystem::create_directories(dir / "folder.html");
    dialogs.saveName = QString::fromStdString((dir / "folder.html").string());
    EXPECT_FALSE(designer().savePresentation());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("folder.html"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.html"));
}

} // namespace
} // namespace parvello::test
