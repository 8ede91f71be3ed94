// The package's logging category, "kx.win32debugextras".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWin32DebugExtras)
