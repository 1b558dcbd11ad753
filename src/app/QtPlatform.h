#pragma once
// The desktop as Qt Widgets gives it: QFileDialog, QMessageBox, QDesktopServices and a help
// window that shows the manual shipped with the program.

#include "gui/Platform.h"

#include <QPointer>

class QtPlatform : public Platform {
public:
    QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                            const QString& filter) override;
    void Message(QWidget* parent, const QString& text, const QString& caption, MessageKind kind) override;
    UnsavedAnswer AskUnsaved(QWidget* parent, const QString& text, const QString& caption) override;
    bool OpenInEditor(const QString& path) override;
    void ShowHelp(QWidget* parent) override;

private:
    QPointer<QWidget> m_help;
};

// The manual inside the program's resources.
extern const char* const kManualUrl;

// Makes the program's resources (manual, icon) available; safe to call more than once.
void InitResources();
