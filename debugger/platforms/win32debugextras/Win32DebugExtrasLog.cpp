/*
 * Defines the logging category that the header declares for the package.
 */
#include "Win32DebugExtrasLog.h"

Q_LOGGING_CATEGORY(lcWin32DebugExtras, "kx.win32debugextras")
