// The package's logging category, "kx.modelbridge".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcModelBridge)
