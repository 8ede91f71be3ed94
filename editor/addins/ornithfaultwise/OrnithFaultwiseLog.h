// The package's logging category, "kx.ornithfaultwise".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithFaultwise)
