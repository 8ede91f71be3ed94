// The package's logging category, "kx.dbviewaccessdriver".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDbViewAccessDriver)
