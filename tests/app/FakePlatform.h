#pragma once
// Stands in for the user: answers the file dialogs from prepared answers and records every
// message, unsaved-edits question, editor launch and help request.

#include "gui/Platform.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakePlatform : public Platform {
public:
    struct Shown {
        QString text;
        QString caption;
        MessageKind kind;
    };

    QString openAnswer;  // empty: the user cancels
    QString openFolderAsked;
    QString openFilterAsked;
    QString saveAnswer;
    bool editorStarts = true;
    QStringList edited;
    QList<Shown> messages;
    int helpShown = 0;
    UnsavedAnswer unsavedAnswer = UnsavedAnswer::Cancel;
    QStringList unsavedAsked;  // the text of every unsaved-edits question

    QString GetOpenFileName(QWidget*, const QString&, const QString& folder, const QString& filter) override
    {
        openFolderAsked = folder;
        openFilterAsked = filter;
        return openAnswer;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return saveAnswer; }
    void Message(QWidget*, const QString& text, const QString& caption, MessageKind kind) override
    {
        messages.append({text, caption, kind});
    }
    UnsavedAnswer AskUnsaved(QWidget*, const QString& text, const QString&) override
    {
        unsavedAsked.append(text);
        return unsavedAnswer;
    }
    bool OpenInEditor(const QString& path) override
    {
        edited.append(path);
        return editorStarts;
    }
    void ShowHelp(QWidget*) override { ++helpShown; }
};
