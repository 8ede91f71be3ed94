// The package's logging category, "kx.ornithandroid".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithAndroid)
