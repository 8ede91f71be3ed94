// The logging category of the macOS target, "kx.macostarget".
#include "MacOSTargetLog.h"

Q_LOGGING_CATEGORY(lcMacOSTarget, "kx.macostarget")
