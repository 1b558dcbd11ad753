/*
 * Sets the message filter and the platform, which must be in place before the application is made,
 * and restores the C locale afterwards.
 */
#include "cli/OffscreenQt.h"

#include <QtGlobal>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "morvantm-cli: %s\n", text.toLocal8Bit().constData());
}

}  // namespace

OffscreenQt::OffscreenQt(const Make& make)
{
    if (QCoreApplication::instance() != nullptr)
        return;
    qInstallMessageHandler(QuietQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the text the pointer leads to.
    const std::string locale = current != nullptr ? current : "C";
    m_app = make(m_argc, m_argv);
    std::setlocale(LC_ALL, locale.c_str());
}

OffscreenQt::~OffscreenQt() = default;
