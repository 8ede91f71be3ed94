// The logging category of the iOS target, "kx.iostarget".
#include "IOSTargetLog.h"

Q_LOGGING_CATEGORY(lcIOSTarget, "kx.iostarget")
