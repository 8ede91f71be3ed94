// Resource strings of the host that packages show in their own dialogs.
#pragma once

#include <QString>

// Formatted with the file name.
inline const QString sFileOverwritePrompt = QStringLiteral("File %1 already exists.\nDo you want to replace it?");
