#include "accessibility_check.h"
#include "editor/association/association_dialog.h"
#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/freedesktop_associations.h"
#include "platform/freedesktop/text_file.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

namespace fs = std::filesystem;

class AssociationDialogTest : public testing::Test {
protected:
    AssociationDialogTest() {
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms(0755));
    }

    // Opens the dialog, lets `act` work on it while it runs, and returns how it ended.
    int run(const std::function<void(AssociationDialog&)>& act) {
        AssociationDialog dialog(store, nullptr,
                                 [this](QWidget*, const QString& message) { errors << message; });
        QTimer::singleShot(0, &dialog, [&] {
            ticksWhenOpened = ticks(dialog);
            act(dialog);
        });
        return dialog.exec();
    }

    static QString ticks(const AssociationDialog& dialog) {
        QString text;
        for (int i = 0; i < dialog.alist->count(); ++i)
            if (dialog.alist->item(i)->checkState() == Qt::Checked)
                text += dialog.alist->item(i)->text();
        return text;
    }

    static void tick(AssociationDialog& dialog, const QString& extension, bool on) {
        const auto items = dialog.alist->findItems(extension, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    std::string userList() {
        auto text = readTextFile(folders.userMimeAppsList());
        return text ? *text : "<missing>";
    }

    static XdgFolders privateFolders(const TempDir& dir) {
        XdgFolders folders;
        folders.configHome = dir / "config";
        folders.dataHome = dir / "data";
        folders.dataDirs = {dir / "share"};
        return folders;
    }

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
    EXPECT_EQ(inaccessibleControls(&dialog), std::vector<std::string>());
    EXPECT_EQ(run([](AssociationDialog& d) { d.CancelBtn->click(); }), QDialog::Rejected);
    EXPECT_EQ(ticksWhenOpened, "");
}

TEST_F(AssociationDialogTest, AllFourteenExtensionsShowWithoutScrolling) {
    run([](AssociationDialog& d) {
        const QRect viewport = d.alist->viewport()->rect();
        for (int i = 0; i < d.alist->count(); ++i)
            EXPECT_TRUE(viewport.contains(d.alist->visualItemRect(d.alist->item(i))))
                << d.alist->item(i)->text().toStdString();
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
    EXPECT_NE(userList().find("image/png=" + std::string(ProgramDesktopId)), std::string::npos);
    run([](AssociationDialog& d) { d.CancelBtn->click(); });
    EXPECT_EQ(ticksWhenOpened, ".PNG");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AssociationDialogTest, CancelTouchesNothing) {
    run([](AssociationDialog& d) {
        tick(d, ".GIF", true);
        d.CancelBtn->click();
    });
    EXPECT_EQ(userList(), "<missing>");
    EXPECT_FALSE(fs::exists(folders.userApplications()));
}

TEST_F(AssociationDialogTest, UntickingRemovesOnlyWhatWasOurs) {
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
    ASSERT_TRUE(store.apply({{"image/bmp", AssociationChange::Associate}}));
    run([](AssociationDialog& d) { d.CancelBtn->click(); });
    EXPECT_EQ(ticksWhenOpened, ".BMP.DIB");
    // Another program became the default meanwhile.
    ASSERT_TRUE(writeTextFile(folders.userMimeAppsList(),
                              "[Default Applications]\nimage/bmp=other.desktop;\n"));
    run([](AssociationDialog& d) { d.CancelBtn->click(); });
    EXPECT_EQ(ticksWhenOpened, "");
}

TEST_F(AssociationDialogTest, TheKeyboardTicksAndConfirms) {
    run([](AssociationDialog& d) {
        d.alist->setFocus();
        d.alist->setCurrentRow(4);
        QTest::keyClick(d.alist, Qt::Key_Space);
        EXPECT_EQ(ticks(d), ".GIF");
        QTest::keyClick(d.alist, Qt::Key_Return);
    });
    EXPECT_TRUE(store.isAssociated("image/gif"));
}

TEST_F(AssociationDialogTest, AFailureIsReported) {
    fs::create_directories(folders.userMimeAppsList());
    EXPECT_EQ(run([](AssociationDialog& d) {
                  tick(d, ".ICO", true);
                  d.OKBtn->click();
              }),
              QDialog::Accepted);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("mimeapps.list")) << errors.first().toStdString();
}

} // namespace
} // namespace parvello::test
