/*
 * Supplies the one definition behind the category declared in the header.
 */
#include "NativeDebugViewLog.h"

Q_LOGGING_CATEGORY(lcNativeDebugView, "kx.nativedebugview")
