// The package's logging category, "kx.ornithextras".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithExtras)
