// The package's logging category, "kx.mdformdesigner".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMdFormDesigner)
