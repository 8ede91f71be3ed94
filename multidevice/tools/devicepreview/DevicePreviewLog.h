// The package's logging category, "kx.devicepreview".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDevicePreview)
