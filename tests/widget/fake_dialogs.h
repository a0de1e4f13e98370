/*
 * Stands in for the designer's dialogs without opening a window: a test sets the answers in public
 * fields first, runs the designer, then reads what was asked and told. An answer stays set and is
 * given again at every question, except the recovery answers, which are used up.
 */
#pragma once

// Scripted answers for the designer's questions, and a record of what it told the user.

#include "designer/designer_dialogs.h"

#include <QStringList>
#include <deque>

namespace parvello::test {

class FakeDialogs : public DesignerDialogs {
public:
    QStringList picturesToAdd(QWidget*) override { return filesToAdd; }
    // The folder offered is kept with the count, so openFolders has one entry per question.
    QString presentationToOpen(QWidget*, const QString& folder) override {
        openFolders.append(folder);
        ++openAsked;
        return openName;
    }
    QString presentationToSave(QWidget*, const QString& folder) override {
        saveFolders.append(folder);
        ++saveAsked;
        return saveName;
    }
    UnsavedChoice askUnsaved(QWidget*) override {
        ++unsavedAsked;
        return unsavedAnswer;
    }
    RecoverChoice askRecover(QWidget*, int slides, const QDateTime& lastChange) override {
        recoverAsked.append({slides, lastChange});
        // takeFirst() needs a filled list, hence the test before it. With one answer scripted, a
        // second question gets Later.
        return recoverAnswers.isEmpty() ? RecoverChoice::Later : recoverAnswers.takeFirst();
    }
    bool askQuit(QWidget*) override {
        ++quitAsked;
        return quitAnswer;
    }
    std::optional<QColor> chooseColour(QWidget*, const QColor&) override { return colour; }
    void information(QWidget*, const QString& text) override { messages.append(text); }
    void error(QWidget*, const QString& text) override { errors.append(text); }

    QStringList filesToAdd;
    QString openName;
    QString saveName;
    // A test that scripts nothing gets the cautious answers: Cancel here, and no to quitting.
    UnsavedChoice unsavedAnswer = UnsavedChoice::Cancel;
    bool quitAnswer = false;
    // Empty until set, which chooseColour hands back as no colour.
    std::optional<QColor> colour;
    // Answers to the recovery question in turn; Later once they run out.
    QList<RecoverChoice> recoverAnswers;
    struct RecoverQuestion {
        int slides = 0;
        QDateTime lastChange;
    };
    QList<RecoverQuestion> recoverAsked;

    int openAsked = 0;
    int saveAsked = 0;
    int unsavedAsked = 0;
    int quitAsked = 0;
    QStringList openFolders;
    QStringList saveFolders;
    QStringList messages;
    QStringList errors;
};

} // namespace parvello::test
