// The package's logging category, "kx.dbviewsqldriver".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDbViewSqlDriver)
