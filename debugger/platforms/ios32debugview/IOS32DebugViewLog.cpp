/*
 * Defines the category function that the header declares, once for the package.
 */
#include "IOS32DebugViewLog.h"

Q_LOGGING_CATEGORY(lcIOS32DebugView, "kx.ios32debugview")
