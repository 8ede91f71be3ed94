// The package's logging category, "kx.ornithmobileforms".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithMobileForms)
