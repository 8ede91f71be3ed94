/*
 * Defines the logging category its header declares, once for the package.
 */
#include "OrnithIOSLog.h"

Q_LOGGING_CATEGORY(lcOrnithIOS, "kx.ornithios")
