/*
 * Defines the logging category kx.androidtarget, which the header declares for the package.
 */
#include "AndroidTargetLog.h"

Q_LOGGING_CATEGORY(lcAndroidTarget, "kx.androidtarget")
