/*
 * Defines the logging category that the header declares, once for the package.
 */
#include "Mac32DebugViewLog.h"

Q_LOGGING_CATEGORY(lcMac32DebugView, "kx.mac32debugview")
