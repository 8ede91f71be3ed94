// The package's logging category, "kx.dbviewquilldriver".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDbViewQuillDriver)
