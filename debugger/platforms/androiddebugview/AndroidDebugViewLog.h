// The package's logging category, "kx.androiddebugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAndroidDebugView)
