// The shell's "open" verb: a document or an address opened with the program
// the desktop associates with it.  Every request is recorded; a headless
// host (offscreen or minimal platform) records without opening.
#pragma once

#include "rtl/Export.h"

#include <QString>
#include <QStringList>

// Shown normally.  False when the desktop refused it.
LOOM_EXPORT bool ShellOpen(const QString& Target);

namespace kx {
// The targets asked for since the last clear, oldest first.
LOOM_EXPORT QStringList shellOpened();
LOOM_EXPORT void clearShellOpened();
} // namespace kx
