/*
 * Defines the logging category its header declares, once for the package.
 */
#include "OrnithLinuxLog.h"

Q_LOGGING_CATEGORY(lcOrnithLinux, "kx.ornithlinux")
