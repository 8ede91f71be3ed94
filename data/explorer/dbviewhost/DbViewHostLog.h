// The package's logging category, "kx.dbviewhost".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDbViewHost)
