#include "designer_fixture.h"
#include "platform/sane/scanner.h"
#include "settings/scanner_choice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>

namespace parvello::test {
namespace {

class AddingSlidesTest : public DesignerTest {
protected:
    // The callers look at the model or the dialogs straight after this, so they count on the
    // command having finished when it returns.
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
};

TEST_F(AddingSlidesTest, FilesFromTheDialogBecomeSlidesInOrder) {
    dialogs.filesToAdd = {writePicture("large.png", 1024, 768, 10),
                          writePicture("photo.JPG", 100, 1000, 20),
                          writePicture("photo.jpeg", 640, 480, 30)};
    trigger("btnAddAction");
    EXPECT_EQ(labels(), (std::vector<std::string>{"large.png", "photo.JPG", "photo.jpeg"}));
    // The first picture shrinks by 800 / 1024 to 800 by 600, while the third already fits and
    // keeps its size. The narrow one is limited by its height and comes out 61 wide, one more than
    // 100 * 600 / 1000, so the value pins the program's own rounding. The flag is set for .JPG but
    // not for .jpeg.
    const struct {
        int width, height, saveAsJpeg;
    } expected[] = {{800, 600, 0}, {61, 600, 1}, {640, 480, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model().slide(i).width, expected[i].width) << i;
        EXPECT_EQ(model().slide(i).height, expected[i].height) << i;
        EXPECT_EQ(model().slide(i).saveAsJpeg, expected[i].saveAsJpeg) << i;
    }
    EXPECT_EQ(mv()->currentRow(), 2);
    EXPECT_EQ(countText(), "3");
    EXPECT_TRUE(designer().hasUnsavedChanges());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(AddingSlidesTest, SkippedFilesAreNamedInOneMessageWithTheirReasons) {
    // Two different failures are provoked: this file exists but holds no picture, and gone.png is
    // never created.
    std::ofstream(dir / "notes.png") << "this is not a picture";
    const QString missing = QString::fromStdString((dir / "gone.png").string());
    designer().addFiles({writePicture("good.png", 20, 20, 5),
                         QString::fromStdString((dir / "notes.png").string()), missing,
                         writePicture("also good.png", 20, 20, 6)});
    EXPECT_EQ(labels(), (std::vector<std::string>{"good.png", "also good.png"}));
    // Both failures must share one message; the assertion also keeps first() from being called on
    // an empty list.
    ASSERT_EQ(dialogs.errors.size(), 1);
    const QString message = dialogs.errors.first();
    EXPECT_TRUE(message.startsWith("These files were not added as slides:"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("notes.png")) << message.toStdString();
    EXPECT_TRUE(message.contains("gone.png")) << message.toStdString();
    // The one search covers both added files, since "also good.png" contains "good.png" too.
    EXPECT_FALSE(message.contains("good.png")) << message.toStdString();
}

TEST_F(AddingSlidesTest, DroppedFilesBecomeSlides) {
    designer().show();
    QMimeData mime;
    // The web address has no local path, so it must yield no slide without spoiling the two files
    // dropped with it.
    mime.setUrls({QUrl::fromLocalFile(writePicture("a.png", 30, 20, 1)),
                  QUrl::fromLocalFile(writePicture("b.png", 30, 20, 2)),
                  QUrl(QStringLiteral("https://example.org/c.png"))});
    // Dropped on the label field, which would otherwise take the names as text.
    QWidget* target = child<QWidget>("Edit4");
    const QPoint at(5, 5);
    // The events are sent by hand, so the enter is checked by itself: in a real drag a widget that
    // does not accept it gets no drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(labels(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(AddingSlidesTest, PasteAddsTheClipboardPictureAndClearsTheClipboard) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QApplication::clipboard()->setImage(image);
    trigger("btnpasteAction");
    ASSERT_EQ(model().count(), 1);
    EXPECT_EQ(model().slide(0).width, 300);
    EXPECT_EQ(model().slide(0).label, "");
    EXPECT_EQ(model().presentation().picture(0).value()->pixel(5, 5), (Rgb{10, 200, 30}));
    EXPECT_EQ(countText(), "1");
    const QMimeData* left = QApplication::clipboard()->mimeData();
    // The clipboard may hand back no data at all once cleared, hence the null check before the
    // picture is looked for.
    EXPECT_TRUE(!left || !left->hasImage());

    trigger("btnpasteAction");
    EXPECT_EQ(model().count(), 1) << "an empty clipboard adds nothing";
}

TEST_F(AddingSlidesTest, AnotherProgramsRequestReadsTheClipboardAHundredMillisecondsLater) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    designer().requestClipboardAdd();
    EXPECT_EQ(model().count(), 0) << "the request is answered before the clipboard is read";
    // Waits well inside the hundred milliseconds to show that running the event loop alone does
    // not trigger the reading; the check after it then polls for up to two seconds, so a slow
    // machine still passes.
    QTest::qWait(20);
    EXPECT_EQ(model().count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(model().count(), 1, 2000);
}

// Plays a scanner with one device: it logs the device name of each scan, reports progress once at
// half way and hands out whatever `result` holds, a picture or an error.
class FakeScanner : public Scanner {
public:
    Result<std::vector<ScannerDevice>> devices() override {
        return std::vector<ScannerDevice>{{"test:1", "Noname", "frontend-tester", "virtual"}};
    }
    Result<Picture> acquire(const std::string& device, const ScanOptions&,
                            const ScanProgress& progress) override {
        // Counted before the progress call, so a scan cancelled there is counted as well.
        ++scans;
        devicesUsed.push_back(device);
        // False from the callback means cancel, and it wins over `result`.
        if (!progress(50, 100))
            return Error{std::string(ScanCancelledMessage)};
        return result;
    }
    Result<Picture> result = Picture(120, 90);
    int scans = 0;
    std::vector<std::string> devicesUsed;
};

TEST_F(AddingSlidesTest, AcquireScansFromTheScannerChosenInTheEditor) {
    FakeScanner scanner;
    auto window = makeWindow(&scanner);
    // The choice is written after the window was made, so it has to be read when the scan starts
    // and not once at construction.
    ASSERT_TRUE(writeScannerChoice(settings, "test:1").ok());
    window->findChild<QAction*>("btnscanAction")->trigger();
    // A remembered scanner that is no longer there gives way to the first one found.
    ASSERT_TRUE(writeScannerChoice(settings, "gone:0").ok());
    window->findChild<QAction*>("btnscanAction")->trigger();
    // The unknown "gone:0" is never passed on; the scanner gets an empty device name instead.
    EXPECT_EQ(scanner.devicesUsed, (std::vector<std::string>{"test:1", ""}));
    EXPECT_EQ(window->model().count(), 2);
}

TEST_F(AddingSlidesTest, AcquireAddsTheScannedPicture) {
    FakeScanner scanner;
    auto window = makeWindow(&scanner);
    window->findChild<QAction*>("btnscanAction")->trigger();
    EXPECT_EQ(scanner.scans, 1);
    ASSERT_EQ(window->model().count(), 1);
    EXPECT_EQ(window->model().slide(0).width, 120);

    // The three errors are told apart by their text: no scanner gives a plain message, a jam gives
    // an error, and a cancelled scan gives neither. None of them adds a slide.
    scanner.result = Error{std::string(NoScannerMessage)};
    window->findChild<QAction*>("btnscanAction")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{"No scanner is available"});
    scanner.result = Error{"The scanner jammed"};
    window->findChild<QAction*>("btnscanAction")->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{"The scanner jammed"});
    scanner.result = Error{std::string(ScanCancelledMessage)};
    window->findChild<QAction*>("btnscanAction")->trigger();
    EXPECT_EQ(window->model().count(), 1);
    EXPECT_EQ(dialogs.errors.size(), 1) << "a cancelled scan is not an error";
}

TEST_F(AddingSlidesTest, WithoutScannerAcquireSaysSo) {
    trigger("btnscanAction");
    EXPECT_EQ(dialogs.messages, QStringList{"No scanner is available"});
    EXPECT_EQ(model().count(), 0);
}

TEST_F(AddingSlidesTest, CommandsThatChangeTheListAreOffWhileFilesAreAdded) {
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files.append(writePicture("f" + std::to_string(i) + ".png", 500, 400, 7));
    QStringList enabledDuringRun;
    bool busyDuringRun = false;
    // Runs from the event processing between two files.
    QTimer::singleShot(0, &designer(), [&] {
        busyDuringRun = designer().isBusy();
        for (const char* name :
             {"btnOpenAction", "btnSaveAction", "btnAddAction", "btnpasteAction",
              "ToolButton6Action", "ToolButton12Action", "ToolButton13Action", "aExit"})
            if (child<QAction>(name)->isEnabled())
                enabledDuringRun.append(name);
        designer().addFiles(files); // a drop in the middle is refused
    });
    designer().addFiles(files);
    EXPECT_TRUE(busyDuringRun);
    EXPECT_TRUE(enabledDuringRun.isEmpty()) << enabledDuringRun.join(", ").toStdString();
    // Four slides and not eight: the nested call made by the timer added nothing.
    EXPECT_EQ(model().count(), 4);
    EXPECT_FALSE(designer().isBusy());
    EXPECT_TRUE(child<QAction>("btnOpenAction")->isEnabled());
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // The widget becomes the parent, so the counter is deleted with it and needs no other owner.
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event travel on, so the widget still paints itself.
        return false;
    }
};

TEST_F(AddingSlidesTest, OneLargeFileKeepsTheWindowRunningWithABusyBar) {
    // The picture must be big enough for its reading to last through at least five ticks of a 5 ms
    // timer.
    const QString large = writePicture("large.png", 5000, 5000, 70);
    designer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer()));
    auto* bar = child<QProgressBar>("ProgressBar1");
    auto* counter = new PaintCounter(mv()->viewport());
    int ticks = 0;
    int paintsDuringRun = 0;
    bool busyBar = true;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!designer().isBusy())
            return;
        ++ticks;
        // Qt shows a moving busy bar when minimum and maximum are both 0; one tick that finds
        // anything else leaves the flag false for good.
        busyBar = busyBar && bar->minimum() == 0 && bar->maximum() == 0;
        // The count is taken before the next repaint is asked for, so it grows only when a request
        // from an earlier tick was really painted during the run.
        paintsDuringRun = counter->paints;
        mv()->viewport()->update();
    });
    timer.start();
    // Showing the window has already caused paints, so the comparison starts from this count and
    // not from 0.
    const int paintsBefore = counter->paints;
    designer().addFiles({large});
    timer.stop();
    EXPECT_GE(ticks, 5) << "the event loop stood still while the file was read";
    EXPECT_TRUE(busyBar) << "a single file shows the bar busy";
    EXPECT_GT(paintsDuringRun, paintsBefore) << "the window repainted meanwhile";
    EXPECT_EQ(model().count(), 1);
    EXPECT_EQ(bar->maximum(), 100) << "the bar is idle again";
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
} // namespace parvello::test
