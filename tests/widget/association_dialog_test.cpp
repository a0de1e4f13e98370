/*
 * Checks the association dialog together with the FreedesktopAssociations store, on XDG folders
 * kept inside a temporary directory. Both fixtures start the dialog with exec and let a zero timer
 * work on the list and buttons from inside its event loop, so a button has to be clicked before
 * the test can go on. The first fixture looks at the dialog, the store and the user's
 * mimeapps.list directly. The second asks xdg-mime for the default programs before the first
 * opening and after each OK, and compares the answers with a set of ticked MIME types that the
 * test keeps itself.
 */
#include "accessibility_check.h"
#include "editor/association/association_dialog.h"
#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/freedesktop_associations.h"
#include "platform/freedesktop/picture_types.h"
#include "platform/freedesktop/text_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

class AssociationDialogTest : public testing::Test {
protected:
    // The members are built before this body runs, so the store receives the program's path before
    // the file exists. The stub is made executable for its owner and others.
    AssociationDialogTest() {
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms(0755));
    }

    // Opens the dialog, lets `act` work on it while it runs, and returns how it ended.
    int run(const std::function<void(AssociationDialog&)>& act) {
        // Messages from the dialog are collected in errors, where a test can count and read them.
        AssociationDialog dialog(store, nullptr,
                                 [this](QWidget*, const QString& message) { errors << message; });
        // exec blocks, so the work is queued first and runs once the dialog's event loop turns. If
        // act closes nothing, exec does not return and the test hangs.
        QTimer::singleShot(0, &dialog, [&] {
            // Taken before act changes anything, so it shows what the dialog read from the store
            // on opening.
            ticksWhenOpened = ticks(dialog);
            act(dialog);
        });
        return dialog.exec();
    }

    // Joins the ticked extensions in row order without a separator. The leading dots keep them
    // readable: ticks on .GIF and .TGA give ".GIF.TGA".
    static QString ticks(const AssociationDialog& dialog) {
        QString text;
        for (int i = 0; i < dialog.alist->count(); ++i)
            if (dialog.alist->item(i)->checkState() == Qt::Checked)
                text += dialog.alist->item(i)->text();
        return text;
    }

    // The match is on the whole text, so ".TIF" finds one row and not ".TIFF" as well. A failed
    // assertion leaves this helper but not the test that called it.
    static void tick(AssociationDialog& dialog, const QString& extension, bool on) {
        const auto items = dialog.alist->findItems(extension, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // The marker keeps a list that could not be read apart from one that exists but is empty.
    std::string userList() {
        auto text = readTextFile(folders.userMimeAppsList());
        return text ? *text : "<missing>";
    }

    // Static because it initialises a member while the fixture is still being built. Only the two
    // user folders and the data folders are redirected; the other fields keep the values
    // XdgFolders starts with.
    static XdgFolders privateFolders(const TempDir& dir) {
        XdgFolders folders;
        folders.configHome = dir / "config";
        folders.dataHome = dir / "data";
        folders.dataDirs = {dir / "share"};
        return folders;
    }

    // The order of these members matters: folders and program are derived from dir, and store is
    // built from both. Destruction runs the other way, so the directory outlives the store.
    TempDir dir;
    XdgFolders folders = privateFolders(dir);
    fs::path program = dir / "bin/parvello";
    FreedesktopAssociations store{folders, program, nullptr};
    QString ticksWhenOpened;
    QStringList errors;
};

TEST_F(AssociationDialogTest, ShowsItsCaptionLabelAndTheFourteenExtensionsUnticked) {
    AssociationDialog dialog(store);
    EXPECT_EQ(dialog.windowTitle(), "Parvello Assotiation");
    EXPECT_EQ(dialog.Label1->text(), "Associate these extension  with Parvello:");
    EXPECT_EQ(dialog.Label1->font().pixelSize(), 17);
    EXPECT_EQ(dialog.size(), QSize(385, 384));
    QStringList extensions;
    for (int i = 0; i < dialog.alist->count(); ++i)
        extensions << dialog.alist->item(i)->text();
    EXPECT_EQ(extensions.join(' '),
              ".BMP .JPG .JPEG .PNG .GIF .TIF .TIFF .PCX .TGA .WMF .EMF .DIB .ICO .CUR");
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
    // An empty list means the check found no control to complain about.
    EXPECT_EQ(inaccessibleControls(&dialog), std::vector<std::string>());
    // The dialog above is not executed; this second one is, which fills ticksWhenOpened. Nothing
    // has been associated in the fresh folders, so no tick is expected.
    EXPECT_EQ(run([](AssociationDialog& d) { d.CancelBtn->click(); }), QDialog::Rejected);
    EXPECT_EQ(ticksWhenOpened, "");
}

// Measured while the dialog is open. A row counts as shown only when its whole rectangle lies
// inside the viewport, so a half-visible last row fails.
TEST_F(AssociationDialogTest, AllFourteenExtensionsShowWithoutScrolling) {
    run([](AssociationDialog& d) {
        const QRect viewport = d.alist->viewport()->rect();
        for (int i = 0; i < d.alist->count(); ++i)
            EXPECT_TRUE(viewport.contains(d.alist->visualItemRect(d.alist->item(i))))
                << d.alist->item(i)->text().toStdString();
        // The screenshot is a by-product: the result of saving is not checked, and the folder is a
        // string literal supplied by the build.
        d.grab().save(QStringLiteral(PARVELLO_SCREENSHOT_DIR "/association_dialog.png"));
        d.CancelBtn->click();
    });
}

TEST_F(AssociationDialogTest, OkAssociatesAndTheNextOpeningShowsTheTick) {
    EXPECT_EQ(run([](AssociationDialog& d) {
                  tick(d, ".PNG", true);
                  d.OKBtn->click();
              }),
              QDialog::Accepted);
    EXPECT_TRUE(store.isAssociated("image/png"));
    // Looks for the start of the entry only, so further programs may follow this copy's id in the
    // same line.
    EXPECT_NE(userList().find("image/png=" + copyDesktopId(program)), std::string::npos);
    // A second dialog on the same store shows whether the association can be read back, not just
    // written.
    run([](AssociationDialog& d) { d.CancelBtn->click(); });
    EXPECT_EQ(ticksWhenOpened, ".PNG");
    EXPECT_TRUE(errors.isEmpty());
}

// Neither the user's list nor the applications folder may appear. Both are absent at the start, so
// their mere existence would betray a write.
TEST_F(AssociationDialogTest, CancelTouchesNothing) {
    run([](AssociationDialog& d) {
        tick(d, ".GIF", true);
        d.CancelBtn->click();
    });
    EXPECT_EQ(userList(), "<missing>");
    EXPECT_FALSE(fs::exists(folders.userApplications()));
}

TEST_F(AssociationDialogTest, UntickingRemovesOnlyWhatWasOurs) {
    // Two types are associated through the store first, so that removing one can be told from
    // removing both.
    ASSERT_TRUE(store.apply({{"image/gif", AssociationChange::Associate},
                             {"image/x-tga", AssociationChange::Associate}}));
    run([](AssociationDialog& d) {
        tick(d, ".GIF", false);
        d.OKBtn->click();
    });
    EXPECT_EQ(ticksWhenOpened, ".GIF.TGA");
    EXPECT_FALSE(store.isAssociated("image/gif"));
    EXPECT_TRUE(store.isAssociated("image/x-tga"));
}

TEST_F(AssociationDialogTest, ExtensionsOfOneTypeAreTickedTogether) {
    run([](AssociationDialog& d) {
        tick(d, ".JPEG", true);
        tick(d, ".TIF", true);
        EXPECT_EQ(ticks(d), ".JPG.JPEG.TIF.TIFF");
        tick(d, ".TIFF", false);
        EXPECT_EQ(ticks(d), ".JPG.JPEG");
        d.OKBtn->click();
    });
    EXPECT_TRUE(store.isAssociated("image/jpeg"));
    EXPECT_FALSE(store.isAssociated("image/tiff"));
}

TEST_F(AssociationDialogTest, TicksFollowTheDesktopEachTimeTheDialogOpens) {
    // One type is enough for two ticks, because .BMP and .DIB both stand for image/bmp.
    ASSERT_TRUE(store.apply({{"image/bmp", AssociationChange::Associate}}));
    run([](AssociationDialog& d) { d.CancelBtn->click(); });
    EXPECT_EQ(ticksWhenOpened, ".BMP.DIB");
    // Another program became the default meanwhile.
    ASSERT_TRUE(writeTextFile(folders.userMimeAppsList(),
                              "[Default Applications]\nimage/bmp=other.desktop;\n"));
    // The store object is the same as before, so an empty result shows that the ticks come from
    // the current files and not from what it wrote earlier.
    run([](AssociationDialog& d) { d.CancelBtn->click(); });
    EXPECT_EQ(ticksWhenOpened, "");
}

TEST_F(AssociationDialogTest, TheKeyboardTicksAndConfirms) {
    run([](AssociationDialog& d) {
        d.alist->setFocus();
        // Rows count from zero, so row 4 is the fifth extension, .GIF.
        d.alist->setCurrentRow(4);
        QTest::keyClick(d.alist, Qt::Key_Space);
        EXPECT_EQ(ticks(d), ".GIF");
        // Return is sent to the list, yet it has to reach the default OK button. Otherwise the
        // dialog would stay open.
        QTest::keyClick(d.alist, Qt::Key_Return);
    });
    EXPECT_TRUE(store.isAssociated("image/gif"));
}

TEST_F(AssociationDialogTest, AFailureIsReported) {
    // A directory at the path of the list makes writing a file there impossible, whatever the
    // user's rights are.
    fs::create_directories(folders.userMimeAppsList());
    // The dialog still ends as accepted when the change fails; the failure is seen only through
    // the single message, which must name the file.
    EXPECT_EQ(run([](AssociationDialog& d) {
                  tick(d, ".ICO", true);
                  d.OKBtn->click();
              }),
              QDialog::Accepted);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("mimeapps.list")) << errors.first().toStdString();
}

// The desktop as xdg-mime reads it, before and after each OK of the dialog, for all fourteen
// extensions: a ticked type opens in this copy, every other type in whatever opened it before.
// The copy is the installed package's program, or another one (a build folder) with or without
// the package installed; "installed" means an entry in the system's applications folder.
struct Situation {
    // Becomes part of the test's name, so it has to consist of letters, digits and underscores.
    const char* name;
    bool packageInstalled;
    // Chooses the program the dialog is run for, and with it the desktop id expected for ticked
    // types.
    bool runFromPackage;
    bool userHasOwnEntries; // the user's applications folder already keeps a cache
};

// The changes made in one opening of the dialog. Ticks are applied before unticks, then OK is
// clicked; either list may be empty.
struct Step {
    std::vector<std::string> tick;
    std::vector<std::string> untick;
};

// The steps have to end with everything unticked, because the test closes by checking that nothing
// was left behind.
struct TableCase {
    Situation situation;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the situation's name instead of
// the raw bytes of the value.
void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.situation.name;
}

class AssociationTable : public testing::TestWithParam<TableCase> {
protected:
    // Builds the desktop in a fixed order: entries first, then the caches made from them, then the
    // snapshot of defaults. A snapshot taken earlier would hold answers that the finished desktop
    // no longer gives.
    void SetUp() override {
        const Situation& setup = GetParam().situation;
        // The two viewers overlap on image/png and otherwise share the types out. Neither claims
        // image/x-win-bitmap, so a type without a previous owner is covered too.
        writeFile(dir / "share/applications/viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nMimeType=image/"
                  "png;image/jpeg;image/gif;image/tiff;image/bmp;image/x-tga;\n");
        writeFile(dir / "share/applications/painter.desktop",
                  "[Desktop Entry]\nType=Application\nName=Painter\nExec=true %f\nMimeType=image/"
                  "png;image/vnd.zbrush.pcx;image/wmf;image/vnd.microsoft.icon;\n");
        // Settles the overlap: painter is the configured default for PNG, so unticking .PNG has to
        // bring back painter and not viewer.
        writeFile(dir / "etc/mimeapps.list",
                  "[Default Applications]\nimage/png=painter.desktop;\n");
        // Both programs exist in all situations; which one is under test is decided below.
        writeProgram(dir / "usr/bin/parvello");
        writeProgram(dir / "build/parvello");
        if (setup.packageInstalled)
            writeFile(dir / "share/applications" / ProgramDesktopId,
                      "[Desktop Entry]\nType=Application\nName=Parvello\nExec=parvello %f\n"
                      "MimeType=image/bmp;image/jpeg;image/png;image/gif;image/tiff;image/"
                      "vnd.zbrush.pcx;image/x-tga;image/wmf;image/vnd.microsoft.icon;image/"
                      "x-win-bitmap;\n");
        // The system's cache, as the package tools leave it.
        runProgram({"update-desktop-database", "--quiet", (dir / "share/applications").string()});
        // The user's own entry claims two types and gets its own cache. That cache has to survive
        // the steps, while one created by the dialog has to go.
        if (setup.userHasOwnEntries) {
            writeFile(folders.userApplications() / "mine.desktop",
                      "[Desktop Entry]\nType=Application\nName=Mine\nExec=true %f\n"
                      "MimeType=image/gif;image/x-win-bitmap;\n");
            runProgram({"update-desktop-database", "--quiet", folders.userApplications().string()});
        }
        program = setup.runFromPackage ? dir / "usr/bin/parvello" : dir / "build/parvello";
        // The package's program is known by its fixed id, another copy by an id computed from its
        // path.
        ours = setup.runFromPackage ? std::string(ProgramDesktopId) : copyDesktopId(program);
        for (const PictureType& type : associablePictureTypes())
            before[std::string(type.mimeType)] = xdgMimeDefault(type.mimeType);
    }

    // The stream is a temporary, so the file is flushed and closed before the function returns and
    // the tools can read it.
    static void writeFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static void writeProgram(const fs::path& path) {
        writeFile(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms(0755));
    }

    // Runs xdg-mime with an emptied environment, so the desktop of the machine running the tests
    // cannot influence the answer. The temporary usr/bin comes first in PATH, which lets
    // Exec=parvello resolve there. Only the first config and data directory are passed on, and the
    // fixture sets exactly one of each.
    std::string xdgMimeDefault(std::string_view mimeType) const {
        const ProgramRun run = runProgram({
            "env",
            "-i",
            "PATH=" + (dir / "usr/bin").string() + ":/usr/bin:/bin",
            "HOME=" + (dir / "home").string(),
            "XDG_CONFIG_HOME=" + folders.configHome.string(),
            "XDG_CONFIG_DIRS=" + folders.configDirs.front().string(),
            "XDG_DATA_HOME=" + folders.dataHome.string(),
            "XDG_DATA_DIRS=" + folders.dataDirs.front().string(),
            "xdg-mime",
            "query",
            "default",
            std::string(mimeType),
        });
        std::string answer = run.out;
        // The tool ends its answer with a newline, which would spoil the comparison with an id.
        // With no default the answer stays empty.
        while (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    }

    // One opening of the dialog: the ticks as it opened, then the step's changes and OK.
    std::set<std::string> okAfter(const Step& step) {
        // A new store for each opening, so what one step did can reach the next only through the
        // files.
        FreedesktopAssociations store(folders, program);
        AssociationDialog dialog(store);
        std::set<std::string> shown;
        QTimer::singleShot(0, &dialog, [&] {
            // Collects MIME types rather than extensions, so .JPG and .JPEG together give one
            // member of the set.
            for (int i = 0; i < dialog.alist->count(); ++i)
                if (dialog.alist->item(i)->checkState() == Qt::Checked)
                    shown.insert(
                        dialog.alist->item(i)->data(Qt::UserRole).toString().toStdString());
            for (const auto* list : {&step.tick, &step.untick})
                for (const std::string& extension : *list) {
                    const auto items = dialog.alist->findItems(QString::fromStdString(extension),
                                                               Qt::MatchExactly);
                    ASSERT_EQ(items.size(), 1) << extension;
                    // The address of the list being walked tells which of the two it is, and so
                    // the state to set.
                    items.first()->setCheckState(list == &step.tick ? Qt::Checked : Qt::Unchecked);
                }
            dialog.OKBtn->click();
        });
        dialog.exec();
        return shown;
    }

    TempDir dir;
    // Initialised from dir, which therefore has to be declared above. The build folder is
    // deliberately not in the search path, as in the PATH given to xdg-mime.
    XdgFolders folders = [this] {
        XdgFolders f;
        f.configHome = dir / "config";
        f.configDirs = {dir / "etc"};
        f.dataHome = dir / "data";
        f.dataDirs = {dir / "share"};
        f.searchPath = {dir / "usr/bin", "/usr/bin", "/bin"};
        return f;
    }();
    fs::path program;
    std::string ours;
    // Default program per MIME type before the first OK; an empty string where there was none.
    std::map<std::string, std::string> before;
};

// ticked is the test's own model of the dialog. For TickSeveralUntickOneByOne it holds PNG and
// JPEG after the first step, JPEG and TGA after the second, and nothing after the third, where
// .JPEG takes away what .JPG had added.
TEST_P(AssociationTable, OnlyTickedTypesChangeHandsAndUntickingGivesThemBack) {
    std::set<std::string> ticked;
    for (std::size_t s = 0; s < GetParam().steps.size(); ++s) {
        const Step& step = GetParam().steps[s];
        // Compared before the model is updated. The first opening must therefore show no tick,
        // even where the installed package already claims the types.
        EXPECT_EQ(okAfter(step), ticked) << "ticks shown before step " << s + 1;
        // The result is dereferenced unchecked, so the tables may use only extensions that have a
        // known type.
        for (const auto& extension : step.tick)
            ticked.insert(std::string(*mimeTypeOfExtension(extension)));
        for (const auto& extension : step.untick)
            ticked.erase(std::string(*mimeTypeOfExtension(extension)));
        // Untouched types are compared as well, so a step that disturbs a neighbour is caught at
        // once.
        for (const PictureType& type : associablePictureTypes()) {
            const std::string mimeType(type.mimeType);
            EXPECT_EQ(xdgMimeDefault(mimeType), ticked.contains(mimeType) ? ours : before[mimeType])
                << type.extension << " after step " << s + 1;
        }
        // An entry of the same name in the user's folder would take precedence over the system's
        // one, so the lookup must still end at the package's file.
        if (GetParam().situation.packageInstalled) {
            EXPECT_EQ(findDesktopEntry(folders, ProgramDesktopId),
                      dir / "share/applications" / ProgramDesktopId)
                << "the installed menu entry is hidden after step " << s + 1;
        }
    }
    // Nothing ticked is nothing left behind.
    ASSERT_TRUE(ticked.empty());
    EXPECT_FALSE(fs::exists(folders.userApplications() / copyDesktopId(program)));
    EXPECT_FALSE(fs::exists(folders.userApplications() / ProgramDesktopId));
    // The cache must exist exactly when it did before the first step.
    EXPECT_EQ(fs::exists(folders.userApplications() / "mimeinfo.cache"),
              GetParam().situation.userHasOwnEntries);
}

const std::vector<Step> TickOneUntickIt = {{{".GIF"}, {}}, {{}, {".GIF"}}};
const std::vector<Step> TickSeveralUntickOneByOne = {
    {{".PNG", ".JPG"}, {}}, {{".TGA"}, {".PNG"}}, {{}, {".JPEG", ".TGA"}}};
// Types ticked under one extension are unticked under another: .BMP through .DIB and .TIF through
// .TIFF.
const std::vector<Step> TickManyAddOneUntickAll = {{{".BMP", ".TIF", ".EMF", ".CUR"}, {}},
                                                   {{".ICO"}, {}},
                                                   {{}, {".DIB", ".TIFF", ".EMF", ".CUR", ".ICO"}}};

constexpr Situation NotInstalled{"NotInstalled", false, false, false};
constexpr Situation NotInstalledWithOwnEntries{"NotInstalledWithOwnEntries", false, false, true};
// The entry of the package is present, but the program under test is the copy in the build folder,
// so the two ids must not be mixed up.
constexpr Situation AnotherCopyBesideThePackage{"AnotherCopyBesideThePackage", true, false, false};
constexpr Situation Installed{"Installed", true, true, false};

INSTANTIATE_TEST_SUITE_P(
    Sequences, AssociationTable,
    testing::Values(TableCase{NotInstalled, TickOneUntickIt},
                    TableCase{NotInstalled, TickSeveralUntickOneByOne},
                    TableCase{NotInstalledWithOwnEntries, TickManyAddOneUntickAll},
                    TableCase{AnotherCopyBesideThePackage, TickOneUntickIt},
                    TableCase{AnotherCopyBesideThePackage, TickManyAddOneUntickAll},
                    TableCase{Installed, TickSeveralUntickOneByOne},
                    TableCase{Installed, TickManyAddOneUntickAll}),
    [](const testing::TestParamInfo<TableCase>& info) {
        // A situation can occur twice, and test names must be unique, so the index is added:
        // NotInstalled0 and NotInstalled1.
        return std::string(info.param.situation.name) + std::to_string(info.index);
    });

} // namespace
} // namespace parvello::test
