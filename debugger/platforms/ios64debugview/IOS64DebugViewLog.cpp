/*
 * Defines the category function that the header declares, once for the package.
 */
#include "IOS64DebugViewLog.h"

Q_LOGGING_CATEGORY(lcIOS64DebugView, "kx.ios64debugview")
