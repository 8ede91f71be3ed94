// The package's logging category, "kx.dbviewsqldriverfull".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDbViewSqlDriverFull)
