/*
 * Drives a designer window through its actions and scripted dialogs, and checks what opening,
 * saving and leaving do to the slides, the files in the temporary folder and the unsaved state. A
 * test sets the answers in `dialogs` first, then triggers an action or calls the window, and
 * finally reads the model and what the dialogs recorded. Calling closeDesigner() and then reaching
 * for the window again builds a new one on the same folder and settings, which plays the part of a
 * second run.
 */
#include "designer/options_page.h"
#include "designer_fixture.h"
#include "presentation/presentation_reader.h"
#include "support/run_program.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <fstream>

namespace parvello::test {
namespace {

class DesignerFilesTest : public DesignerTest {
protected:
    QString path(const std::string& name) { return QString::fromStdString((dir / name).string()); }
    // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a test opens it.
    void writeBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
};

TEST_F(DesignerFilesTest, SavingAndOpeningBringsTheSlidesBack) {
    addSlides(3);
    // Index 1 is the second slide. Its fields are changed so that the check after reopening covers
    // the values of a single slide and not just the pictures.
    model().editSlide(1, [](trslide& s) {
        s.label = "middle";
        s.duration = 333;
        s.saveAsJpeg = 1;
        s.left = 4;
    });
    dialogs.saveName = path("show.pvs");
    EXPECT_TRUE(designer().savePresentation());
    EXPECT_FALSE(designer().hasUnsavedChanges());
    // Reads the file from disk without the window, which separates a bad save from a bad open.
    auto index = ReadPresentationIndex(dir / "show.pvs");
    ASSERT_TRUE(index.ok()) << index.error().message;
    EXPECT_EQ(index->count, 3);

    // The old window takes its slides with it. The next one starts empty, so the three slides
    // found below can only come from the file.
    closeDesigner();
    dialogs.openName = path("show.pvs");
    trigger("btnOpenAction");
    ASSERT_EQ(model().count(), 3);
    EXPECT_EQ(labels(), (std::vector<std::string>{"slide1.png", "middle", "slide3.png"}));
    EXPECT_EQ(model().slide(1).duration, 333);
    EXPECT_EQ(model().slide(1).left, 4);
    EXPECT_EQ(model().slide(1).saveAsJpeg, 1);
    EXPECT_EQ(mv()->currentRow(), 0);
    EXPECT_EQ(countText(), "1 of 3");
    EXPECT_FALSE(model().isModified());
    EXPECT_EQ(dialogs.openFolders.last(), "") << "the first open starts in the stored folder";

    // The folders are written when the window is destroyed, so it has to close before they are
    // read. Savedir comes from the first window's save and must outlast the second window, which
    // saved nothing.
    closeDesigner();
    EXPECT_EQ(settings.readString("Files", "Opendir", ""), dir.path().string());
    EXPECT_EQ(settings.readString("Files", "Savedir", ""), dir.path().string());
}

TEST_F(DesignerFilesTest, AHandedOverPresentationOpensWithoutADialogAfterAskingAboutChanges) {
    addSlides(2);
    dialogs.saveName = path("two.pvs");
    ASSERT_TRUE(designer().savePresentation());
    closeDesigner();
    // One unsaved slide here against two in the file: the count alone tells which presentation is
    // loaded.
    addSlides(1);

    dialogs.unsavedAnswer = UnsavedChoice::Cancel;
    designer().openPresentationFile(path("two.pvs"));
    EXPECT_EQ(dialogs.unsavedAsked, 1);
    EXPECT_EQ(model().count(), 1) << "cancelled: the slides stay";
    EXPECT_TRUE(designer().isVisible());

    dialogs.unsavedAnswer = UnsavedChoice::Discard;
    designer().openPresentationFile(path("two.pvs"));
    EXPECT_EQ(model().count(), 2);
    EXPECT_EQ(countText(), "1 of 2");
    EXPECT_TRUE(dialogs.openFolders.isEmpty()) << "no open dialog for a handed-over file";

    writeBytes("damaged.pvs", "not a presentation at all");
    designer().openPresentationFile(path("damaged.pvs"));
    EXPECT_EQ(model().count(), 2) << "a damaged file leaves the presentation as it was";
    // The report may arrive as a message or as an error, so the two are added up. A total of one
    // also shows that the earlier steps reported nothing.
    EXPECT_EQ(dialogs.messages.size() + dialogs.errors.size(), 1);
}

TEST_F(DesignerFilesTest, AHandedOverPresentationWaitsForAnOpenDialog) {
    addSlides(2);
    dialogs.saveName = path("two.pvs");
    ASSERT_TRUE(designer().savePresentation());
    closeDesigner();

    QDialog other(&designer());
    other.setModal(true);
    // show() returns at once, unlike exec(), so the test can go on while the dialog stays modal.
    other.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &other);
    designer().openPresentationFile(path("two.pvs"));
    // Keeps events running for half a second, giving a delayed open the chance to happen too
    // early. Without this wait the count of 0 would prove little.
    QTest::qWait(500);
    EXPECT_EQ(model().count(), 0) << "opened under an open dialog";
    // Closing the dialog only clears the way. The open follows from the event loop, hence the
    // polling for up to five seconds.
    other.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model().count() == 2; }, 5000));
}

TEST_F(DesignerFilesTest, ExitAsksAboutUnsavedSlides) {
    // Cancel stays and Discard leaves, while Save leaves only if the file was really saved.
    const struct {
        UnsavedChoice answer;
        bool saveSucceeds;
        bool exits;
    } cases[] = {
        {UnsavedChoice::Cancel, true, false},
        {UnsavedChoice::Discard, true, true},
        {UnsavedChoice::Save, true, true},
        {UnsavedChoice::Save, false, false},
    };
    for (const auto& c : cases) {
        // Each case gets a new window and new dialogs, so neither the exit state nor the count of
        // questions carries over from the case before.
        closeDesigner();
        dialogs = FakeDialogs();
        addSlides(1);
        dialogs.unsavedAnswer = c.answer;
        // An empty name is what a cancelled file dialog returns, so this save ends without a file
        // and the exit must be called off.
        dialogs.saveName = c.saveSucceeds ? path("exit.pvs") : QString();
        trigger("aExit");
        EXPECT_EQ(dialogs.unsavedAsked, 1);
        EXPECT_EQ(designer().isExiting(), c.exits) << int(c.answer) << c.saveSucceeds;
    }
}

TEST_F(DesignerFilesTest, NothingIsAskedWhenNothingWouldBeLost) {
    trigger("aExit");
    EXPECT_TRUE(designer().isExiting()) << "an empty presentation";
    closeDesigner();

    addSlides(1);
    dialogs.saveName = path("saved.pvs");
    ASSERT_TRUE(designer().savePresentation());
    trigger("aExit");
    // The dialogs were not reset in between, so this zero covers both exits: the one without
    // slides and the one after saving.
    EXPECT_EQ(dialogs.unsavedAsked, 0);
    EXPECT_TRUE(designer().isExiting());
}

TEST_F(DesignerFilesTest, OpenAsksFirstAndCancelKeepsEverything) {
    addSlides(2);
    dialogs.unsavedAnswer = UnsavedChoice::Cancel;
    trigger("btnOpenAction");
    EXPECT_EQ(dialogs.unsavedAsked, 1);
    // The question about changes comes before the file dialog, so Cancel means that the file
    // dialog never appears.
    EXPECT_EQ(dialogs.openAsked, 0);
    EXPECT_EQ(model().count(), 2);
}

TEST_F(DesignerFilesTest, AFileThatFailsToOpenLeavesThePresentationAsItWas) {
    std::string empty(12, '\0');
    // The length 8 has to be passed because the literal contains zero bytes; built without it, the
    // string would end at the first one and be empty.
    empty += std::string("\0\0\0\0\x0c\0\0\0", 8) + "KVTRSL";
    writeBytes("empty.pvs", empty);
    // The first of these two has enough bytes but a different ending, the second has the right
    // ending and nothing in front of it. Both must get the same message.
    writeBytes("other.pvs", std::string(40, 'x') + "KVTRSX");
    writeBytes("short.pvs", "KVTRSL");
    std::string damaged(12, '\0');
    damaged[0] = 5; // five slides, no table
    damaged += std::string("\0\0\0\0\x0c\0\0\0", 8) + "KVTRSL";
    writeBytes("damaged.pvs", damaged);

    addSlides(2);
    // A presentation whose second picture block is damaged fails after the first slide was read.
    dialogs.saveName = path("broken.pvs");
    ASSERT_TRUE(designer().savePresentation());
    {
        auto index = ReadPresentationIndex(dir / "broken.pvs");
        ASSERT_TRUE(index.ok());
        // Opening for both reading and writing keeps the existing contents, where writing alone
        // would empty the file. The enclosing block closes the stream, so the damage is on disk
        // before the file is opened below.
        std::fstream file(dir / "broken.pvs", std::ios::in | std::ios::out | std::ios::binary);
        // The zlib header stays; the compressed data behind it does not.
        file.seekp(index->slides.at(1).dataOffset + 2);
        // Two bytes are skipped and two fewer are written, so the damage ends exactly where the
        // block ends. A block of 500 bytes at offset 1000 would be overwritten from 1002 to 1499,
        // leaving the file's length and its index as they were.
        file << std::string(std::size_t(index->slides.at(1).dataSize - 2), '\x55');
    }
    // Saving cleared the modified flag. This edit sets it again, so the loop can show that a
    // failed open doesn't clear it.
    model().editSlide(0, [](trslide& s) { s.duration = 101; });
    const QString count = countText();
    const struct {
        const char* file;
        const char* message; // null: an error that names the file
    } cases[] = {
        {"other.pvs", "The file isn't PVS"},
        {"short.pvs", "The file isn't PVS"},
        {"empty.pvs", "The file is empty"},
        {"damaged.pvs", nullptr},
        {"broken.pvs", nullptr},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        dialogs.errors.clear();
        // Discard lets the open go ahead, yet the current slides may only be given up once the new
        // file has been read completely.
        dialogs.unsavedAnswer = UnsavedChoice::Discard;
        dialogs.openName = path(c.file);
        trigger("btnOpenAction");
        EXPECT_EQ(labels(), (std::vector<std::string>{"slide1.png", "slide2.png"})) << c.file;
        expectInStep();
        EXPECT_TRUE(model().isModified()) << c.file;
        EXPECT_EQ(countText(), count) << c.file;
        if (c.message) {
            EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.file;
        } else {
            ASSERT_EQ(dialogs.errors.size(), 1) << c.file;
            EXPECT_TRUE(dialogs.errors.first().contains(c.file))
                << dialogs.errors.first().toStdString();
        }
    }
}

TEST_F(DesignerFilesTest, SavingAsPdfWritesTheBrochureOfEverySlide) {
    addSlides(5);
    mv()->setCurrentIndex(mv()->model()->index(1, 0)); // the brochure ignores the selection
    // Two columns by two rows hold four slides a page, so five slides need two pages, the number
    // pdfinfo must report.
    designer().optionsPage()->spcol->setValue(2);
    designer().optionsPage()->sprow->setValue(2);
    auto* bar = child<QProgressBar>("ProgressBar1");
    QList<int> positions;
    bool waitCursorDuringRun = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        positions.append(value);
        // The reset to 0 is left out because the run is over by then. Each positive step
        // overwrites the flag, so it ends up with the state at the last slide.
        if (value > 0)
            waitCursorDuringRun = QGuiApplication::overrideCursor() &&
                                  QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor &&
                                  designer().isBusy();
    });
    dialogs.saveName = path("show.PDF");
    // A brochure is not the presentation: the slides still count as unsaved.
    EXPECT_FALSE(designer().savePresentation());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(designer().hasUnsavedChanges());
    // The signal comes only when the value changes: one step for each slide, then the return to 0.
    EXPECT_EQ(positions, (QList<int>{1, 2, 3, 4, 5, 0}));
    EXPECT_TRUE(waitCursorDuringRun);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const ProgramRun info = runProgram({"pdfinfo", (dir / "show.PDF").string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Producer:        Norvane"), std::string::npos) << info.out;
    const ProgramRun text = runProgram({"pdftotext", (dir / "show.PDF").string(), "-"});
    // The second slide is the current one, so a brochure limited to the selection would contain
    // none of these three labels.
    for (const char* label : {"slide1.png", "slide3.png", "slide5.png"})
        EXPECT_NE(text.out.find(label), std::string::npos) << label;
}

TEST_F(DesignerFilesTest, ABrochureThatCannotBeLaidOutKeepsTheOlderFile) {
    addSlides(1);
    writeBytes("show.pdf", "older brochure");
    // Thirty rows don't fit on a page. The error has to name that number, and the check of the old
    // contents shows that the file wasn't emptied before the layout failed.
    designer().optionsPage()->sprow->setValue(30);
    dialogs.saveName = path("show.pdf");
    EXPECT_FALSE(designer().savePresentation());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().contains("30 rows")) << dialogs.errors.first().toStdString();
    std::ifstream in(dir / "show.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older brochure");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DesignerFilesTest, SelfRunningPresentationPutsThePlayerInFront) {
    addSlides(1);
    // The fixture hands the window this path as its player program, so these bytes are what a
    // self-running file begins with.
    writeBytes("parvello-play", "#!player program#");
    dialogs.saveName = path("show.exe");
    ASSERT_TRUE(designer().savePresentation()) << dialogs.errors.join('\n').toStdString();
    auto index = ReadPresentationIndex(dir / "show.exe");
    ASSERT_TRUE(index.ok()) << index.error().message;
    // The player text is 17 bytes long, so the presentation behind it starts at offset 17.
    EXPECT_EQ(index->start, 17);
    EXPECT_EQ(index->count, 1);
}

TEST_F(DesignerFilesTest, SaveWithoutSlidesDoesNothing) {
    dialogs.saveName = path("nothing.pvs");
    EXPECT_FALSE(designer().savePresentation());
    // A name is ready, but the save gives up before it asks for one.
    EXPECT_EQ(dialogs.saveAsked, 0);
}

TEST_F(DesignerFilesTest, AFailedSaveSaysWhyAndKeepsTheChanges) {
    addSlides(1);
    // The parent folders don't exist, so writing fails. The slides must still count as unsaved
    // afterwards.
    dialogs.saveName = path("no/such/folder/show.pvs");
    EXPECT_FALSE(designer().savePresentation());
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(designer().hasUnsavedChanges());
}

} // namespace
} // namespace parvello::test
