#pragma once
// What the sheet and its pages ask of the desktop: the file dialogs, message boxes, the text
// editor and the help window. The program uses QtPlatform; a test stands in for the user with
// its own implementation.

#include <QString>

class QWidget;

enum class MessageKind {
    Plain,    // a notice: no icon
    Warning,  // bad input or a failed run
};

// What to do with edits not yet saved before they would be lost.
enum class UnsavedAnswer { Save, Discard, Cancel };

class Platform {
public:
    virtual ~Platform() = default;

    // A file to open, starting in `folder`, offering the kinds of `filter` ("Name (*.ext);;..."),
    // the first chosen; the full path, or empty when cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) = 0;
    // A file to write, suggested as `suggestion`; the full path, or empty when cancelled.
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                    const QString& filter) = 0;
    // A modal message with a single OK button.
    virtual void Message(QWidget* parent, const QString& text, const QString& caption, MessageKind kind) = 0;
    // The question before unsaved edits would be lost: save them, discard them, or cancel.
    virtual UnsavedAnswer AskUnsaved(QWidget* parent, const QString& text, const QString& caption) = 0;
    // Opens the file in the desktop's default application for it (a text editor for a text file).
    // The name is handed over as one argument, never through a shell. False when nothing could be
    // started for it.
    virtual bool OpenInEditor(const QString& path) = 0;
    // Shows the contents of the manual.
    virtual void ShowHelp(QWidget* parent) = 0;
};
