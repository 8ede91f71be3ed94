// The package's logging category, "kx.ornithmacos".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithMacOS)
