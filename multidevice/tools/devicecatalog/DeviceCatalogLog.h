// The package's logging category, "kx.devicecatalog".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDeviceCatalog)
