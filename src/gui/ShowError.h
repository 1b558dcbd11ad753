#pragma once
// A failure shown to the user: what an exception says, in a warning box of the platform.

#include "gui/Platform.h"

#include <exception>

class QWidget;

// The exception's text (or a plain sentence when it has none) as a warning titled `caption`.
void ShowError(Platform& platform, QWidget* parent, const std::exception& error, const QString& caption);
