/*
 * Defines the logging category that the package's header declares, once for the package.
 */
#include "LinuxTargetLog.h"

Q_LOGGING_CATEGORY(lcLinuxTarget, "kx.linuxtarget")
