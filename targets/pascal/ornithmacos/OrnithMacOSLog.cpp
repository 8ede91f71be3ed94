/*
 * Defines the logging category its header declares, once for the package.
 */
#include "OrnithMacOSLog.h"

Q_LOGGING_CATEGORY(lcOrnithMacOS, "kx.ornithmacos")
