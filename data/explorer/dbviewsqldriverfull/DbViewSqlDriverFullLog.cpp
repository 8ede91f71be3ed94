/*
 * Defines the logging category that the header declares for the package's sources.
 */
#include "DbViewSqlDriverFullLog.h"

Q_LOGGING_CATEGORY(lcDbViewSqlDriverFull, "kx.dbviewsqldriverfull")
