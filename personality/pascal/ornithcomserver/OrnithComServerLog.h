// The package's logging category, "kx.ornithcomserver".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithComServer)
