// The package's logging category, "kx.workbenchextras".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWorkbenchExtras)
