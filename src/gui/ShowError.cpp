/*
 * Decodes the exception's text from the local 8-bit encoding and shows it through the Platform
 * interface.
 */
#include "gui/ShowError.h"

void ShowError(Platform& platform, QWidget* parent, const std::exception& error, const QString& caption)
{
    QString text = QString::fromLocal8Bit(error.what());
    if (text.isEmpty())
        text = QStringLiteral("The operation failed.");
    platform.Message(parent, text, caption, MessageKind::Warning);
}
