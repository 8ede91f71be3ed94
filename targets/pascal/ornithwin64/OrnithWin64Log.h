// The package's logging category, "kx.ornithwin64".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithWin64)
