// The package's logging category, "kx.mac32debugview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMac32DebugView)
