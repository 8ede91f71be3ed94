/*
 * Defines the logging category that the header declares for other sources.
 */
#include "DbViewQuillDriverLog.h"

Q_LOGGING_CATEGORY(lcDbViewQuillDriver, "kx.dbviewquilldriver")
