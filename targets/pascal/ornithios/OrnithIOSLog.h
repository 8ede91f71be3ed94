// The package's logging category, "kx.ornithios".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithIOS)
