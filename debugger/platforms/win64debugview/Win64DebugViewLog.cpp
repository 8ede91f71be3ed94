/*
 * Defines the one logging category that this package's sources share.
 */
#include "Win64DebugViewLog.h"

Q_LOGGING_CATEGORY(lcWin64DebugView, "kx.win64debugview")
