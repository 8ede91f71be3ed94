// The package's logging category, "kx.ornithandroidsvc".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithAndroidSvc)
