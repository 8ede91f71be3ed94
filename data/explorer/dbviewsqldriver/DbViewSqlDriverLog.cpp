/*
 * Defines the logging category that the header declares for the package's sources.
 */
#include "DbViewSqlDriverLog.h"

Q_LOGGING_CATEGORY(lcDbViewSqlDriver, "kx.dbviewsqldriver")
