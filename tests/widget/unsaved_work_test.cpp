// Unsaved work in the designer: a designer that ends without asking leaves its slides, the next
// one offers them back, newest first, and a designer that ends normally leaves nothing.

#include "designer/unsaved_work.h"
#include "designer_fixture.h"
#include "presentation/working_copy.h"
#include "presentation/working_copy_folder.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

// Ends designers in different ways and checks what the next one offers back. The fixture points
// XDG_CACHE_HOME at a folder of the test's own, so copies() finds only work left by this test's
// designers. Destroying the window with window.reset() stands for an end without asking, while
// triggering the exit action stands for a normal one. A test goes through start(), add() and a
// reset, then start() again and offerUnsavedWork(), with the answers queued in dialogs beforehand.
// Changes made straight on the model need settle() afterwards so that the copy catches up.
class UnsavedWorkTest : public DesignerTest {
protected:
    UnsavedWorkTest() {
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned. An empty optional means the variable was not set, which is different from set
        // but empty.
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            m_oldCache = old;
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    }
    ~UnsavedWorkTest() override {
        // Members are destroyed only after this body, so without the reset the window would close
        // with the variable already put back and could look for its copy in the user's real cache
        // folder.
        window.reset();
        if (m_oldCache)
            ::setenv("XDG_CACHE_HOME", m_oldCache->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

    // A designer that keeps its unsaved work, as the program makes it.
    DesignerWindow& start() {
        // The new window is built before the assignment destroys an old one. Tests reset the
        // window first, otherwise two designers would be alive for a moment and the old copy would
        // still be in use.
        window = std::make_unique<DesignerWindow>(
            DesignerServices{settings, dialogs, nullptr, dir / "parvello-play", QString(), false,
                             nullptr, nullptr, mailFolder, workingCopyRoot()});
        return *window;
    }
    // Adds slides "slideN.png" with N from `first`, as the add command does.
    void add(int first, int count) {
        QStringList files;
        // Number and size go together: slide1.png is 41 wide with value 10, slide3.png is 43 wide
        // with value 30. Pictures that differ let a comparison notice swapped slides.
        for (int i = first; i < first + count; ++i)
            files.append(writePicture("slide" + std::to_string(i) + ".png", 40 + i, 30,
                                      static_cast<std::uint8_t>(10 * i)));
        window->addFiles(files);
        settle();
    }
    // Lets the copy follow the last command.
    static void settle() { QCoreApplication::processEvents(); }
    std::vector<std::string> windowLabels() {
        std::vector<std::string> result;
        for (int i = 0; i < window->model().count(); ++i)
            result.push_back(window->model().slide(i).label);
        return result;
    }
    std::vector<Picture> windowPictures() {
        // Sized up front so each picture loads into its own place. A failed load is reported but
        // does not end the loop, leaving a default picture at that index.
        std::vector<Picture> result(std::size_t(window->model().count()));
        for (int i = 0; i < window->model().count(); ++i)
            EXPECT_TRUE(window->model().presentation().loadPicture(i, result[std::size_t(i)]).ok());
        return result;
    }
    std::vector<WorkingCopyInfo> copies() { return FindWorkingCopies(workingCopyRoot()); }

    std::unique_ptr<DesignerWindow> window;

private:
    std::optional<std::string> m_oldCache;
};

TEST_F(UnsavedWorkTest, SlidesLeftUnsavedComeBackAtTheNextStart) {
    start();
    add(1, 3);
    window->model().editSlide(1, [](trslide& s) {
        // Non-ASCII letters, markup and quotes must all come back unchanged from the copy.
        s.label = "Ünïcødé & <b>\"quoted\"</b>";
        s.duration = 250;
    });
    // Moving the first slide to the end shifts the edited one from index 1 to 0, which is where
    // its duration is checked after restoring.
    window->model().move(0, 2);
    settle();
    // Taken now because the window, and the model with it, is gone before the comparison.
    const std::vector<std::string> before = windowLabels();
    const std::vector<Picture> pictures = windowPictures();
    window.reset(); // ended without anyone being asked
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_TRUE(copies()[0].offered());

    dialogs.recoverAnswers = {RecoverChoice::Restore};
    start().offerUnsavedWork();
    ASSERT_EQ(dialogs.recoverAsked.size(), 1);
    EXPECT_EQ(dialogs.recoverAsked[0].slides, 3);
    EXPECT_LE(dialogs.recoverAsked[0].lastChange, QDateTime::currentDateTime());
    EXPECT_GT(dialogs.recoverAsked[0].lastChange, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_EQ(windowLabels(), before);
    EXPECT_EQ(window->model().slide(0).duration, 250);
    EXPECT_TRUE(windowPictures() == pictures) << "every picture bit for bit";
    EXPECT_TRUE(window->hasUnsavedChanges()) << "restored work is not saved";
    EXPECT_NE(window->statusMessage().indexOf(QStringLiteral("not saved")), -1);
    settle();
    // The old copy went; this designer's own copy holds the slides now.
    const auto left = copies();
    // Exactly one copy shows that the restored one was removed, and inUse shows that the remaining
    // one belongs to the running designer.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].inUse);
}

TEST_F(UnsavedWorkTest, LaterKeepsACopyDiscardRemovesItNewestIsAskedFirst) {
    start();
    add(1, 1);
    window.reset();
    start();
    add(1, 2);
    window.reset();

    // Answers are used in the order of asking, so Later meets the copy with two slides and Discard
    // the one with a single slide. Asked the other way round, the copy left at the end would have
    // one slide.
    dialogs.recoverAnswers = {RecoverChoice::Later, RecoverChoice::Discard};
    start().offerUnsavedWork();
    ASSERT_EQ(dialogs.recoverAsked.size(), 2);
    EXPECT_EQ(dialogs.recoverAsked[0].slides, 2) << "the newest first";
    EXPECT_EQ(dialogs.recoverAsked[1].slides, 1);
    EXPECT_EQ(window->model().count(), 0);
    // Ends the third, empty designer before counting, so the copy found is one left by an earlier
    // designer.
    window.reset();

    const auto left = copies();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].slides, 2) << "Later kept it, Discard removed the other";
}

TEST_F(UnsavedWorkTest, EndingNormallyOrSavedLeavesNothingToOffer) {
    const struct {
        UnsavedChoice answer;
    } cases[] = {{UnsavedChoice::Discard}, {UnsavedChoice::Save}};
    for (const auto& c : cases) {
        // Starts each round with fresh answers and no recorded questions.
        dialogs = FakeDialogs();
        start();
        add(1, 2);
        dialogs.unsavedAnswer = c.answer;
        dialogs.saveName = QString::fromStdString((dir / "exit.pvs").string());
        // Goes through the exit command, so the question about unsaved changes is asked and
        // answered with this round's choice; the reset below then only destroys a window that has
        // already agreed to exit.
        window->findChild<QAction*>(QStringLiteral("aExit"))->trigger();
        ASSERT_TRUE(window->isExiting());
        window.reset();
        EXPECT_TRUE(copies().empty()) << int(c.answer);
    }

    // Saved, then ended without asking: the work is in the file.
    start();
    add(1, 2);
    dialogs.saveName = QString::fromStdString((dir / "saved.pvs").string());
    ASSERT_TRUE(window->savePresentation());
    settle();
    window.reset();
    dialogs = FakeDialogs();
    start().offerUnsavedWork();
    EXPECT_TRUE(dialogs.recoverAsked.isEmpty());
    EXPECT_TRUE(copies().empty()) << "a copy with nothing unsaved is cleaned away";
}

TEST_F(UnsavedWorkTest, ACopyThatCannotBeWrittenIsSaidOnceAndTheDesignerGoesOn) {
    // The cache folder is a file: nothing can be made under it.
    fs::create_directories(dir / "cache");
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // designer starts.
    std::ofstream(dir / "cache" / "parvello") << "not a folder";
    start();
    add(1, 1);
    const QString first = window->statusMessage();
    EXPECT_NE(first.indexOf(QStringLiteral("Unsaved work cannot be kept safe")), -1)
        << first.toStdString();
    // Clears the first warning so that a repeated one would show up. The second add and the edit
    // then each give the designer another reason to write its copy.
    window->showStatusMessage(QString());
    add(2, 1);
    window->model().editSlide(0, [](trslide& s) { s.label = "changed"; });
    settle();
    EXPECT_EQ(window->statusMessage(), QString()) << "said once";
    EXPECT_EQ(window->model().count(), 2) << "the designer goes on";
}

} // namespace
} // namespace parvello::test
