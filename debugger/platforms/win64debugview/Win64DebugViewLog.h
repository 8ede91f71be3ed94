// The package's logging category, "kx.win64debugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWin64DebugView)
