#pragma once
// Qt for a command that draws without a display: the application its pictures need, on the
// offscreen platform, made once. Qt takes the user's locale for the C library as it starts; the
// number formats of the files must not follow it, so the locale is put back. Qt's own notes (a
// missing runtime folder, font set-up) are no business of a batch run; only its errors are
// passed on, as the command's messages are.

#include <QGuiApplication>

#include <functional>
#include <memory>

class OffscreenQt {
public:
    // Makes the application with `make` (a QGuiApplication for drawing, a QApplication where
    // widgets draw) unless the process has one already.
    using Make = std::function<std::unique_ptr<QGuiApplication>(int& argc, char** argv)>;
    explicit OffscreenQt(const Make& make);
    ~OffscreenQt();
    OffscreenQt(const OffscreenQt&) = delete;
    OffscreenQt& operator=(const OffscreenQt&) = delete;

private:
    int m_argc = 1;
    char m_name[13] = "morvantm-cli";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};
