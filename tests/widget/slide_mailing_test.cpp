/*
 * The tests mail selected slides from the designer to a recording script that takes the place of
 * xdg-email, then check the arguments it got and the picture files left in the mail folder. The
 * script is found through PATH and told where to write through the environment, which the started
 * program inherits. A mailing ends with a signal that carries an empty text on success and an
 * error otherwise, and the recorded arguments are read after that. The environment belongs to the
 * whole test process, so it is put back after each test.
 */
#include "designer/slide_mailing.h"
#include "designer_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

// xdg-email replaced by a script that records its arguments, one per NUL-terminated entry, and
// fails with 3 when an attachment is missing when it runs (or with $RECORDER_EXIT).
constexpr const char* Recorder = R"(#!/bin/sh
out="$RECORDER_FILE"
: > "$out"
attach=0
for argument in "$@"; do
    printf '%s\0' "$argument" >> "$out"
    if [ "$attach" = 1 ] && [ ! -f "$argument" ]; then exit 3; fi
    if [ "$argument" = "--attach" ]; then attach=1; else attach=0; fi
done
exit "${RECORDER_EXIT:-0}"
)";

class SlideMailingTest : public DesignerTest {
protected:
    void SetUp() override {
        m_path = qgetenv("PATH");
        fs::create_directories(dir / "bin");
        std::ofstream(dir / "bin" / "xdg-email") << Recorder;
        // Without the execute permission the script could not be started by name.
        fs::permissions(dir / "bin" / "xdg-email", fs::perms::owner_all);
        // The script's folder goes in front, so it is found before an installed xdg-email.
        qputenv("PATH", QByteArray::fromStdString((dir / "bin").string()) + ":" + m_path);
        qputenv("RECORDER_FILE", QByteArray::fromStdString((dir / "arguments").string()));
        // A value inherited from outside would change the script's exit code.
        qunsetenv("RECORDER_EXIT");
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        qunsetenv("RECORDER_FILE");
        qunsetenv("RECORDER_EXIT");
    }

    // Selects the rows in the given order, the first of them current.
    void select(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = mv()->selectionModel();
        bool first = true;
        for (int row : rows) {
            const QModelIndex index = model().index(row, 0);
            // The first row replaces the old selection and becomes current; the others join
            // without moving it. The rows 3, 0, 5 thus leave row 3 current.
            if (first)
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            else
                selection->select(index, QItemSelectionModel::Select);
            first = false;
        }
    }
    // Mails the selection and waits until the mail program has been started and has ended.
    QString mail() {
        auto* mailing = designer().findChild<SlideMailing*>();
        // Made before the trigger, because a spy records just the signals sent after it exists.
        QSignalSpy done(mailing, &SlideMailing::mailed);
        child<QAction>("btnmailAction")->trigger();
        // Waiting runs the event loop, which the mail program's end needs in order to be noticed.
        // After ten seconds a text comes back, so the test fails instead of hanging.
        if (!done.wait(10000))
            return QStringLiteral("no answer from xdg-email");
        return done.at(0).at(0).toString();
    }
    // Splits at NUL because the body argument contains line breaks itself. If the script did not
    // run, the file is missing and the list is empty.
    std::vector<std::string> recordedArguments() {
        std::ifstream in(dir / "arguments", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(in, argument, '\0');)
            arguments.push_back(argument);
        return arguments;
    }
    // The folder must exist, or the iterator throws. The order of a directory listing is
    // unspecified, so the paths are sorted.
    std::vector<fs::path> filesInFolder() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(mailFolder))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    QByteArray m_path;
};

TEST_F(SlideMailingTest, SelectedSlidesReachTheMailProgramLastFirst) {
    addSlides(6);
    model().editSlide(5, [](trslide& s) { s.saveAsJpeg = 1; });
    model().editSlide(3, [](trslide& s) { s.saveAsJpeg = 0; });
    model().editSlide(0, [](trslide& s) { s.saveAsJpeg = 0; });
    // Picked out of order, to show that the files go by row from the last to the first: 5, 3, 0.
    select({3, 0, 5});

    ASSERT_EQ(mail(), QString());
    const std::vector<std::string> arguments = recordedArguments();
    // Three leading arguments and three pairs of "--attach" and a path make nine.
    ASSERT_EQ(arguments.size(), 9u);
    EXPECT_EQ(arguments[0], "--utf8");
    EXPECT_EQ(arguments[1], "--body");
    EXPECT_EQ(arguments[2], "Attached images:\r\nslide6.png\r\nslide4.png\r\nslide1.png\r\n");
    // The numbers count in sending order. Width and red identify the slide: row 5 is 41 + 5 = 46
    // wide with red 60, row 0 is 41 wide with red 10.
    const struct {
        int number;
        const char* extension;
        int width;
        std::uint8_t red;
    } expected[] = {{1, ".jpg", 46, 60}, {2, ".png", 44, 40}, {3, ".png", 41, 10}};
    for (int i = 0; i < 3; ++i) {
        // Pair i sits at 3 + 2i and 4 + 2i, so the last pair takes entries 7 and 8.
        EXPECT_EQ(arguments[3 + 2 * i], "--attach");
        const fs::path file = arguments[4 + 2 * i];
        EXPECT_EQ(file.parent_path(), mailFolder);
        const std::string name = file.filename().string();
        EXPECT_EQ(name.front(), 'p');
        // A "p", ten more characters, the one-digit number and a four-character extension make 16,
        // as in p01010101011.jpg.
        EXPECT_EQ(name.size(), 1 + 10 + 1 + 4u) << name;
        EXPECT_EQ(file.stem().string().back(), '0' + expected[i].number) << name;
        EXPECT_EQ(file.extension(), expected[i].extension);
        // The files outlive xdg-email, with the slides' own pictures.
        auto picture = readPictureFile(file);
        ASSERT_TRUE(picture.ok()) << name;
        EXPECT_EQ(picture->width(), expected[i].width);
        // JPEG does not keep colours exactly, hence the tolerance.
        EXPECT_NEAR(picture->pixel(0, 0).r, expected[i].red, 4) << name;
    }
    struct stat info {};
    ASSERT_EQ(::stat(mailFolder.c_str(), &info), 0);
    // The mask drops the file type bits; what is left must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700);

    // The selection comes back as the slide that was current, and the count shows them all.
    EXPECT_EQ(mv()->currentRow(), 3);
    EXPECT_EQ(mv()->selectedRows(), QList<int>{3});
    EXPECT_EQ(countText(), "6");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    // A second mailing in the same second overwrites nothing of the first.
    select({1});
    ASSERT_EQ(mail(), QString());
    // Three files of the first mailing and one of the second. A reused name would leave three.
    EXPECT_EQ(filesInFolder().size(), 4u);

    // The files go but the folder stays, since listing it still works.
    child<QAction>("Deletetemporaryfiles1")->trigger();
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(SlideMailingTest, WithoutAMailProgramTheUserLearnsWhereTheFilesAre) {
    addSlides(2);
    select({0});
    qputenv("RECORDER_EXIT", "5");
    EXPECT_NE(mail(), QString());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("code 5")) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(mailFolder.string())));
    EXPECT_EQ(filesInFolder().size(), 1u) << "the picture stays for the user to attach";

    fs::create_directories(dir / "empty");
    // PATH now holds just an empty folder, so the program cannot even be started. That is a
    // different failure from an exit code and has its own message.
    qputenv("PATH", QByteArray::fromStdString((dir / "empty").string()));
    EXPECT_NE(mail(), QString());
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[1].contains("xdg-email could not be started"));
}

TEST_F(SlideMailingTest, AFolderThatIsALinkIsRefusedAndNothingIsSent) {
    addSlides(2);
    fs::create_directories(mailFolder.parent_path());
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", mailFolder);
    select({1, 0});
    // Triggered directly instead of through mail(): the refusal is reported before trigger()
    // returns, and no program is started whose end could be awaited.
    child<QAction>("btnmailAction")->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("is a link"));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    // The script creates this file first of all, so its absence shows that it did not run.
    EXPECT_FALSE(fs::exists(dir / "arguments"));
    EXPECT_EQ(mv()->selectedRows(), (QList<int>{0, 1})) << "nothing happened to the selection";
}

TEST_F(SlideMailingTest, FilesOfADayAgoGoAtTheNextStart) {
    fs::create_directories(mailFolder);
    std::ofstream(mailFolder / "p01010101011.jpg") << "old";
    std::ofstream(mailFolder / "p01010101012.jpg") << "recent";
    // Just over a day old, while the other file keeps the time of its writing and has to survive.
    fs::last_write_time(mailFolder / "p01010101011.jpg",
                        fs::file_time_type::clock::now() - std::chrono::hours(25));
    // Starting the designer does the clearing, so both files have to be in place before this call.
    designer();
    EXPECT_EQ(filesInFolder(), std::vector<fs::path>{mailFolder / "p01010101012.jpg"});
}

} // namespace
} // namespace parvello::test
