/*
 * Defines the logging category that the package's editors write their warnings to.
 */
#include "SqlDriverEditorsLog.h"

Q_LOGGING_CATEGORY(lcSqlDriverEditors, "kx.sqldrivereditors")
