// The package's logging category, "kx.nativedebugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNativeDebugView)
