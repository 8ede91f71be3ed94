// The package's logging category, "kx.tasklist".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTaskList)
