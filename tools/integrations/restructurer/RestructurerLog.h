// The package's logging category, "kx.restructurer".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRestructurer)
