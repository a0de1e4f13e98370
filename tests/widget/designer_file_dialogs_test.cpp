/*
 * Checks the Qt dialogs behind the designer and the editor without a user at the screen. A call
 * that opens a modal dialog doesn't return until the dialog closes, so both tests queue a
 * zero-delay timer first. The timer fires inside the dialog's own event loop, finds the dialog as
 * the active modal widget, notes what it shows and closes it. The notes are compared once the
 * blocked call has returned.
 */
#include "designer/qt_designer_dialogs.h"
#include "editor/qt_editor_dialogs.h"
#include "support/hostile_labels.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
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
        // Without a modal file dialog the placeholder text stays in `shown`, so the caller's
        // comparison fails with a readable reason.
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

// Messages name files and quote labels: the box must show them as they are, not as markup.
TEST(DesignerFileDialogsTest, MessagesShowFileNamesAndLabelsAsTyped) {
    QtDesignerDialogs designer;
    QtEditorDialogs editor;
    const std::function<void(const QString&)> boxes[] = {
        [&](const QString& text) { designer.error(nullptr, text); },
        [&](const QString& text) { designer.information(nullptr, text); },
        [&](const QString& text) { editor.error(nullptr, text); },
        [&](const QString& text) { editor.information(nullptr, text); },
    };
    for (const auto& box : boxes)
        for (const HostileLabel& label : hostileLabels()) {
            SCOPED_TRACE(label.name);
            const QString text = QStringLiteral("Cannot open file ") +
                                 QString::fromStdString(label.text) + QStringLiteral(".pvs");
            // Both start at values that fail the checks below, so a box that never appears isn't
            // mistaken for a correct one.
            bool plain = false;
            QString shown;
            QTimer::singleShot(0, [&] {
                auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!message)
                    return;
                // The format needs a check of its own: text() returns the same string even when
                // the box renders it as rich text.
                plain = message->textFormat() == Qt::PlainText;
                shown = message->text();
                message->accept();
            });
            box(text);
            EXPECT_TRUE(plain) << "the message may be taken for markup";
            EXPECT_EQ(shown, text);
        }
}

} // namespace
} // namespace parvello::test
