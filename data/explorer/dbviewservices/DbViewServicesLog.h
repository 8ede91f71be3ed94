// The package's logging category, "kx.dbviewservices".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDbViewServices)
