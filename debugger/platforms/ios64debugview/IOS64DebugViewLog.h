// The package's logging category, "kx.ios64debugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcIOS64DebugView)
