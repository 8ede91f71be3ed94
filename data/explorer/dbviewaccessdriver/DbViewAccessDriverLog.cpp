/*
 * Defines the logging category that the header declares, once for the package.
 */
#include "DbViewAccessDriverLog.h"

Q_LOGGING_CATEGORY(lcDbViewAccessDriver, "kx.dbviewaccessdriver")
