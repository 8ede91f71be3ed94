/*
 * Defines the one logging category that the package's header declares.
 */
#include "AndroidDebugViewLog.h"

Q_LOGGING_CATEGORY(lcAndroidDebugView, "kx.androiddebugview")
