// The package's logging category, "kx.graphviewservice".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGraphViewService)
