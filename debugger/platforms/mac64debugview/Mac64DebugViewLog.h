// The package's logging category, "kx.mac64debugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMac64DebugView)
