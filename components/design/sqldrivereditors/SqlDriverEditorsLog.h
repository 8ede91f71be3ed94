// The package's logging category, "kx.sqldrivereditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSqlDriverEditors)
