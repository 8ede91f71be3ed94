// The package's logging category, "kx.azureeditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAzureEditors)
