#include "designer/qt_designer_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace parvello::test {
namespace {

// Runs `ask`, and reads the filter its file dialog comes up with before cancelling it.
QString filterShownBy(const std::function<QString(QWidget*)>& ask) {
    QString shown = QStringLiteral("<no dialog>");
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->selectedNameFilter();
        dialog->reject();
    });
    EXPECT_TRUE(ask(nullptr).isEmpty()) << "the dialog was cancelled";
    return shown;
}

TEST(DesignerFileDialogsTest, OpenAndSaveComeUpOnPresentationFiles) {
    QtDesignerDialogs dialogs;
    EXPECT_EQ(filterShownBy(
                  [&](QWidget* parent) { return dialogs.presentationToOpen(parent, QString()); }),
              "Parvello Presentation (*.pvs)");
    EXPECT_EQ(filterShownBy(
                  [&](QWidget* parent) { return dialogs.presentationToSave(parent, QString()); }),
              "Parvello Presentation (*.pvs)");
}

} // namespace
} // namespace parvello::test
