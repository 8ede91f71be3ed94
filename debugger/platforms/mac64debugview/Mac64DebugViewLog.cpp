/*
 * Defines the logging category "kx.mac64debugview", which the header only declares.
 */
#include "Mac64DebugViewLog.h"

Q_LOGGING_CATEGORY(lcMac64DebugView, "kx.mac64debugview")
