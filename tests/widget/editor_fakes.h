#pragma once

// Scripted answers for the editor's questions, a record of what it told the user, and a printer
// and association service that only counts its calls.

#include "editor/editor_dialogs.h"
#include "editor/editor_peripherals.h"

#include <QStringList>

namespace parvello::test {

class FakeEditorDialogs : public EditorDialogs {
public:
    QString pictureToOpen(QWidget*) override {
        ++openAsked;
        return openName;
    }
    QString pictureToSave(QWidget*, const QString& suggested) override {
        suggestedNames.append(suggested);
        return saveName;
    }
    SaveChoice askSaveChanges(QWidget*) override {
        ++saveChangesAsked;
        return saveChangesAnswer;
    }
    void information(QWidget*, const QString& text) override { messages.append(text); }
    void error(QWidget*, const QString& text) override { errors.append(text); }

    QString openName;
    QString saveName;
    SaveChoice saveChangesAnswer = SaveChoice::Cancel;
    int openAsked = 0;
    int saveChangesAsked = 0;
    QStringList suggestedNames;
    QStringList messages;
    QStringList errors;
};

class FakePeripherals : public EditorPeripherals {
public:
    void printerSetup(QWidget*) override { ++setups; }
    void print(QWidget*, const Picture& picture) override {
        printedWidths.push_back(picture.width());
    }
    void associate(QWidget*) override { ++associations; }

    int setups = 0;
    int associations = 0;
    std::vector<int> printedWidths;
};

} // namespace parvello::test
