// The package's logging category, "kx.ios32debugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcIOS32DebugView)
