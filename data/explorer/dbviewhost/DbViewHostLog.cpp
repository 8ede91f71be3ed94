/*
 * Defines the logging category that DbViewHostLog.h declares for the package.
 */
#include "DbViewHostLog.h"

Q_LOGGING_CATEGORY(lcDbViewHost, "kx.dbviewhost")
